// The run in progress, kept in the page's storage (localStorage) so that a
// page closed and opened again goes on where it was: the program saves its
// journal after every input and clears it when the run ends (web_entry.cpp);
// at start it reads it back. Also the page's "New game" control, which
// throws the kept run away. Self-contained: the page's other side is page.js.

var KelmoryJournal = (function () {
  'use strict';

  var StorageKey = 'kelmory.run';

  var journal = {
    // For tests and figures.
    // The kept run played at start: its size, its polls, how long the run
    // took from its start to going on live (ms) and when that was (atMs,
    // performance.now()).
    resumedRun: null,
    leftAsideWhy: null,  // why a kept run was not played
    saves: 0,
  };
  var loaded = null;
  var saveFailed = false;

  function storage() {
    try {
      return window.localStorage;
    } catch (e) {
      return null;  // storage refused (a sandboxed frame, say): nothing is kept
    }
  }

  function toBase64(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return btoa(text);
  }

  // The kept run's size in bytes: 0 when there is none, -1 when what is
  // kept is not even bytes.
  journal.load = function () {
    var store = storage();
    var text = store === null ? null : store.getItem(StorageKey);
    if (text === null) return 0;
    try {
      var raw = atob(text);
      loaded = new Uint8Array(raw.length);
      for (var i = 0; i < raw.length; ++i) loaded[i] = raw.charCodeAt(i);
    } catch (e) {
      return -1;
    }
    return loaded.length;
  };

  journal.copyLoaded = function (to) {
    HEAPU8.set(loaded, to);
    loaded = null;
  };

  journal.save = function (bytes, size) {
    var store = storage();
    if (store === null) return;
    try {
      store.setItem(StorageKey, toBase64(HEAPU8.subarray(bytes, bytes + size)));
      ++journal.saves;
    } catch (e) {
      // Full, or refused: the game goes on, only not kept.
      if (!saveFailed) console.warn('Kelmory: the game in progress cannot be kept in this page (' + e.name + ')');
      saveFailed = true;
    }
  };

  journal.clear = function () {
    var store = storage();
    if (store !== null) store.removeItem(StorageKey);
  };

  journal.leftAside = function (why) {
    journal.leftAsideWhy = why;
    console.warn('Kelmory: the game kept in this page was not resumed: ' + why + '; a new game starts');
  };

  journal.resumed = function (bytes, polls, ms) {
    journal.resumedRun = {bytes: bytes, polls: polls, ms: ms, atMs: performance.now()};
  };

  // The room the page's controls need in a bar beside or above the picture.
  journal.controlRoom = function () {
    var button = document.getElementById('new-game');
    if (button === null) return {width: 0, height: 0};
    var rect = button.getBoundingClientRect();
    return {width: Math.ceil(rect.right - rect.left) + 8, height: Math.ceil(rect.bottom - rect.top) + 8};
  };

  // "New game": the kept run is thrown away and the page starts afresh.
  function newGameControl() {
    var button = document.getElementById('new-game');
    if (button === null) return;
    // The control's own pointer and keys are not the game's.
    ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'contextmenu'].forEach(function (type) {
      button.addEventListener(type, function (event) { event.stopPropagation(); });
    });
    button.addEventListener('click', function () {
      journal.clear();
      window.location.reload();
    });
  }
  newGameControl();

  return journal;
})();
