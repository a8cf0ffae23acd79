// The page around the game: the cover and its progress bar, the browser storage behind the
// stored settings, the phone's screen (full screen, landscape, awake), the hidden tab, the
// offline copy (sw.js), and with ?automation window.parkline(command) for the driver.
(function () {
  var params = new URLSearchParams(location.search);
  var automation = params.has('automation');
  var scene = params.get('scene') || '';
  var cover = document.getElementById('cover');
  var state = document.getElementById('state');
  var bar = document.getElementById('progress');
  var ready = false;

  Module.canvas = document.getElementById('canvas');
  // The game's log lines keep their level in the console: info is a log, errors are errors.
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) {
    if (text.indexOf('[info] ') === 0) console.log(text);
    else if (text.indexOf('[error] ') === 0) console.error(text);
    else console.warn(text);
  };
  // Figures the browser test reads (milliseconds since the navigation began).
  Module.parklineFigures = { loaded: 0, began: 0, firstFrame: 0, frames: 0, frameMs: 0 };

  // Loading: the two downloads by their bytes, then the sounds made in the page.
  var wasmBytes = [0, 0], dataBytes = [0, 0], sounds = [0, 1];
  function showProgress() {
    var total = wasmBytes[1] + dataBytes[1];
    var got = total > 0 ? (wasmBytes[0] + dataBytes[0]) / total : 0;
    var share = 0.85 * got + 0.15 * (sounds[0] / sounds[1]);
    bar.style.width = Math.round(100 * Math.min(1, share)) + '%';
  }
  Module.setStatus = function (text) {
    var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
    if (m) { dataBytes = [+m[1], +m[2]]; showProgress(); }
  };
  // The game's code is fetched here rather than by emscripten, so its bytes move the bar: a
  // copy of the download is counted while the browser compiles the code as it arrives (and
  // keeps the compiled code for the next visit).
  Module.instantiateWasm = function (imports, receive) {
    function count(response) {
      wasmBytes[1] = +response.headers.get('Content-Length') || 0;
      var reader = response.body.getReader();
      (function next() {
        reader.read().then(function (r) {
          if (r.done) return;
          wasmBytes[0] += r.value.length;
          if (wasmBytes[0] > wasmBytes[1]) wasmBytes[1] = wasmBytes[0];
          showProgress();
          next();
        }, function () {});
      })();
    }
    fetch('parkline.wasm').then(function (response) {
      if (!response.ok) throw new Error('parkline.wasm: ' + response.status);
      count(response.clone());
      // A server that does not say application/wasm cannot be compiled from the stream.
      var streams = WebAssembly.instantiateStreaming && response.headers.get('Content-Type') === 'application/wasm';
      return streams ? WebAssembly.instantiateStreaming(response, imports)
                     : response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
    }).then(function (made) {
      receive(made.instance, made.module);
    }).catch(function (err) {
      console.error('The game could not be loaded (' + err + ')');
      showCover('the game could not be loaded; see the console');
    });
    return {};
  };

  // The stored settings live in the browser's storage (IndexedDB), copied in before the game
  // opens them and copied out after every commit. A tab closed while a copy is under way
  // keeps the previous copy: at most the last few changes are lost, never the whole store.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir('/store');
    FS.mount(IDBFS, {}, '/store');
    addRunDependency('parkline-store');
    FS.syncfs(true, function (err) {
      if (err) console.error('Stored settings: the browser storage could not be read (' + err + '); starting from first-run values');
      removeRunDependency('parkline-store');
    });
  });

  var syncing = false, again = false;
  Module.parklineStoreSynced = true;
  Module.parklineSync = function () {
    if (syncing) { again = true; return; }
    syncing = true;
    Module.parklineStoreSynced = false;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) console.error('Stored settings: copying to the browser storage failed (' + err + ')');
      if (again) { again = false; Module.parklineSync(); return; }
      Module.parklineStoreSynced = !err;
    });
  };

  Module.parklineFrameTime = function (ms, paused) {
    Module.parklineFigures.frames++;
    Module.parklineFigures.frameMs += ms;
    Module.parklinePaused = paused === 1;
  };
  // The phone's motor, where the browser has one (it ignores calls before the first tap).
  Module.parklineVibrate = function (ms) {
    if (navigator.vibrate) navigator.vibrate(ms);
  };
  // Browsers do not report the screen's physical density. On a touch screen a CSS pixel is
  // taken as phones' browsers make it, 1/160 inch; with a mouse, as the CSS rule's 1/96 inch.
  // In drawn pixels per millimetre; the settings page's ruler calibrates it.
  Module.parklinePxPerMm = function () {
    // The primary pointer says which: a laptop with a touch screen is still used with a mouse.
    var touch = window.matchMedia ? matchMedia('(pointer: coarse)').matches : navigator.maxTouchPoints > 0;
    return (touch ? 160 : 96) / 25.4 * (window.devicePixelRatio || 1);
  };
  Module.parklineFirstFrame = function () { Module.parklineFigures.firstFrame = performance.now(); };

  // The screen stays on while the game asks for it (the Wake Lock API where there is one); the
  // browser lets go of the lock when the tab is hidden, so it is taken again when shown.
  var wakeWanted = false, wakeLock = null;
  function takeWakeLock() {
    if (!wakeWanted || wakeLock || !navigator.wakeLock || document.hidden) return;
    navigator.wakeLock.request('screen').then(function (lock) {
      wakeLock = lock;
      lock.addEventListener('release', function () { wakeLock = null; });
      if (!wakeWanted) lock.release();
    }, function () {});
  }
  Module.parklineKeepAwake = function (on) {
    wakeWanted = on;
    Module.parklineAwake = on;
    if (on) takeWakeLock();
    else if (wakeLock) wakeLock.release();
  };

  function showCover(text) {
    cover.style.display = 'flex';
    cover.classList.toggle('loading', !ready);
    state.textContent = text;
  }

  // The cover's tap is offered once the game's code, its data and its sounds are all there.
  Module.parklineSoundsMade = function (made, all, ms) {
    sounds = [made, all];
    Module.parklineFigures.soundsMs = ms;
    showProgress();
    if (made < all || ready) return;
    ready = true;
    Module.parklineFigures.loaded = performance.now();
    showCover('');
    keepOfflineCopy();
  };

  // The quit dialog's Yes: the game has ended and the cover comes back.
  Module.parklineEnded = function () { showCover(''); offerUpdate(); };

  // A phone's screen: the whole of it, on its side. Both need the tap's gesture, and a
  // browser that refuses either still plays (the portrait prompt covers the rest).
  function phoneShaped() {
    function lock() {
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(function () {});
    }
    var page = document.documentElement;
    Module.parklineFigures.fullScreenAsked = !!page.requestFullscreen;
    if (page.requestFullscreen && !document.fullscreenElement) page.requestFullscreen({ navigationUI: 'hide' }).then(lock, lock);
    else lock();
  }

  // The phone's tilt, for tilt steering: the device motion's push against gravity turned
  // from the phone's own axes into the screen's as the page is turned. Where the browser asks
  // the player first, the cover's tap asks; a refusal only leaves tilt steering without it.
  var motionHeard = false;
  function hearMotion() {
    if (motionHeard || !window.DeviceMotionEvent) return;
    function listen() {
      motionHeard = true;
      window.addEventListener('devicemotion', function (e) {
        var g = e.accelerationIncludingGravity;
        if (!g || g.x === null || g.y === null || !Module._parkline_running()) return;
        var turn = ((screen.orientation && screen.orientation.angle) || window.orientation || 0) * Math.PI / 180;
        var c = Math.cos(turn), s = Math.sin(turn);
        Module._parkline_tilt(g.x * c - g.y * s, g.x * s + g.y * c, g.z || 0);
      });
    }
    if (typeof DeviceMotionEvent.requestPermission === 'function')
      DeviceMotionEvent.requestPermission().then(function (state) { if (state === 'granted') listen(); }, function () {});
    else listen();
  }

  function begin(event) {
    if (event) event.preventDefault();
    if (!ready || Module._parkline_running()) return;
    cover.style.display = 'none';
    phoneShaped();
    hearMotion();
    Module.parklineFigures.began = performance.now();
    var ok = Module.ccall('parkline_begin', 'number', ['number', 'number', 'number', 'string'],
                          [automation ? 1 : 0, window.innerWidth, window.innerHeight, scene]);
    if (!ok) showCover('the game could not start; see the console');
    else tellCovered();
  }

  // The prompt to turn the phone (shell.html shows it in portrait) covers the game, which
  // holds a level meanwhile. It is not the background: no notice, so no app-open advert.
  var portrait = window.matchMedia('(orientation: portrait)');
  function tellCovered() {
    if (ready && Module._parkline_running()) Module._parkline_covered(portrait.matches ? 1 : 0);
  }
  portrait.addEventListener('change', tellCovered);
  // The tap that starts the game is the gesture that lets the sound play.
  cover.addEventListener('touchend', begin);
  cover.addEventListener('click', begin);

  // A hidden tab is the game in the background: SDL queues the notice, and one frame is run
  // at once so the game hears it before the browser stops calling back.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && ready) setTimeout(function () { Module._parkline_frame_now(); }, 0);
    if (!document.hidden) takeWakeLock();
  });

  // The offline copy. A new build's worker waits until this page shows its cover with every
  // file of its own build loaded; then it takes over and the page reloads from the new copy.
  var worker = null;
  function offerUpdate() {
    if (!worker || !worker.waiting || !navigator.serviceWorker.controller) return;
    if (!ready || Module._parkline_running()) return;
    worker.waiting.postMessage('parkline-update');
  }
  // Set up once the page has loaded, so on a first visit the worker finds every file in the
  // browser's HTTP cache instead of downloading it a second time beside the page.
  function keepOfflineCopy() {
    if (!('serviceWorker' in navigator) || worker) return;
    var controlled = !!navigator.serviceWorker.controller;
    // A new build took over (from this page or another tab). A game in progress keeps the
    // files it has loaded; anything else starts again from the new copy.
    navigator.serviceWorker.addEventListener('controllerchange', function () {
      if (controlled && !Module._parkline_running()) location.reload();
      controlled = true;
    });
    navigator.serviceWorker.register('sw.js').then(function (registration) {
      worker = registration;
      registration.addEventListener('updatefound', function () {
        var installing = registration.installing;
        installing.addEventListener('statechange', function () {
          if (installing.state === 'installed') offerUpdate();
        });
      });
      offerUpdate();
    }, function (err) { console.warn('The offline copy could not be set up (' + err + ')'); });
  }

  // The driver, only when the address asks for it: the same JSON commands as the native one
  // (an object or its text), answered as an object. Frames advance only when a command asks.
  if (automation) {
    window.parkline = function (command) {
      var text = typeof command === 'string' ? command : JSON.stringify(command);
      var answer = Module.ccall('parkline_command', 'number', ['string'], [text]);
      return JSON.parse(UTF8ToString(answer));
    };
  }
})();
