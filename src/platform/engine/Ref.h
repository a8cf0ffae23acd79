#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace pk {

// Shared by an engine object and every handle to it; cleared when the object is destroyed.
struct Lifetime {
    bool alive = true;
};

// Base of everything a handle can point at (scene objects and components).
class Object {
public:
    Object() : life_(std::make_shared<Lifetime>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::shared_ptr<Lifetime>& lifetime() const { return life_; }

private:
    std::shared_ptr<Lifetime> life_;
};

// Thrown when code goes through an empty handle; the engine catches it around every callback and logs it.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A checked handle: reads as empty once its target has been destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : life_(target ? target->lifetime() : nullptr), ptr_(target) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : life_(other.lifetimeHandle()), ptr_(other.get()) {
        if (!ptr_) life_.reset();
    }

    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    explicit operator bool() const { return get() != nullptr; }
    T* operator->() const { return &deref(); }
    T& operator*() const { return deref(); }
    void reset() {
        life_.reset();
        ptr_ = nullptr;
    }

    // The same target, seen as U when it is one (else empty).
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

    const std::shared_ptr<Lifetime>& lifetimeHandle() const { return life_; }

private:
    T& deref() const {
        T* p = get();
        if (!p) throw MissingReference("the object behind this reference has been destroyed or was never set");
        return *p;
    }

    std::shared_ptr<Lifetime> life_;
    T* ptr_ = nullptr;
};

}  // namespace pk
