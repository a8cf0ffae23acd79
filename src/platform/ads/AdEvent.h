#pragma once
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

namespace pk::ads {

// A report list of an advert: handlers run in the order they were added, each with the
// sender and the report's value. A handler that throws is logged and the rest still run.
// Main thread only; the network raises reports from tasks posted to the engine.
template <class Sender, class Args>
class AdEvent {
public:
    using Handler = std::function<void(Sender& sender, const Args& args)>;

    // Returns an id for remove().
    int add(Handler handler) {
        if (!handler) return 0;
        entries_.push_back(Entry{nextId_, std::move(handler)});
        return nextId_++;
    }
    void remove(int id) { std::erase_if(entries_, [id](const Entry& e) { return e.id == id; }); }
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

    void raise(Sender& sender, const Args& args) const {
        // A snapshot: a handler may add or remove handlers, or clear the list, while we run.
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& e : snapshot) {
            try {
                e.handler(sender, args);
            } catch (const std::exception& ex) {
                Log::error(std::string("Ads: a report handler threw: ") + ex.what());
            } catch (...) {
                Log::error("Ads: a report handler threw an unknown exception");
            }
        }
    }

private:
    struct Entry {
        int id;
        Handler handler;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

}  // namespace pk::ads
