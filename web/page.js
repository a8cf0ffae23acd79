// The page around the game: the cover, the browser storage behind the stored settings, the
// hidden tab, and window.parkline(command) for the automation driver.
(function () {
  var params = new URLSearchParams(location.search);
  var automation = params.has('automation');
  var scene = params.get('scene') || '';
  var cover = document.getElementById('cover');
  var state = document.getElementById('state');
  var ready = false;

  Module.canvas = document.getElementById('canvas');
  Module.print = function (text) { console.log(text); };
  Module.printErr = function (text) { console.warn(text); };
  // Figures the browser test reads.
  Module.parklineFigures = { loaded: 0, began: 0, firstFrame: 0, frames: 0, frameMs: 0 };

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
  Module.parklineFirstFrame = function () { Module.parklineFigures.firstFrame = performance.now(); };

  function showCover(text) {
    cover.style.display = 'flex';
    cover.classList.toggle('loading', !ready);
    state.textContent = text;
  }

  Module.onRuntimeInitialized = function () {
    ready = true;
    Module.parklineFigures.loaded = performance.now();
    showCover('');
  };

  // The quit dialog's Yes: the game has ended and the cover comes back.
  Module.parklineEnded = function () { showCover(''); };

  function begin(event) {
    if (event) event.preventDefault();
    if (!ready || Module._parkline_running()) return;
    cover.style.display = 'none';
    Module.parklineFigures.began = performance.now();
    var ok = Module.ccall('parkline_begin', 'number', ['number', 'number', 'number', 'string'],
                          [automation ? 1 : 0, window.innerWidth, window.innerHeight, scene]);
    if (!ok) showCover('the game could not start; see the console');
  }
  // The tap that starts the game is the gesture that lets the sound play.
  cover.addEventListener('touchend', begin);
  cover.addEventListener('click', begin);

  // A hidden tab is the game in the background: SDL queues the notice, and one frame is run
  // at once so the game hears it before the browser stops calling back.
  document.addEventListener('visibilitychange', function () {
    if (document.hidden && ready) setTimeout(function () { Module._parkline_frame_now(); }, 0);
  });

  // The driver: the same JSON commands as the native one (an object or its text), answered
  // as an object. Frames advance only when a command asks.
  window.parkline = function (command) {
    var text = typeof command === 'string' ? command : JSON.stringify(command);
    var answer = Module.ccall('parkline_command', 'number', ['string'], [text]);
    return JSON.parse(UTF8ToString(answer));
  };
})();
