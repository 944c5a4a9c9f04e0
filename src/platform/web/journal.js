// The run in progress, kept in the page's storage (localStorage) so that a
// page closed and opened again goes on where it was: the program saves its
// journal after every input and clears it when the run ends (web_entry.cpp);
// at start it reads it back. Also the page's "New game" control, which
// throws the kept run away. Self-contained: the page's other side is page.js.
/* global HEAPU8 */
/* exported KelmoryJournal */

const KelmoryJournal = (() => {
  const StorageKey = 'kelmory.run';

  function storage() {
    try {
      return window.localStorage;
    } catch (e) {
      return null;  // storage refused (a sandboxed frame, say): nothing is kept
    }
  }

  function toBase64(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    }
    return btoa(text);
  }

  class Journal {
    constructor() {
      // The kept run this page played at its start: its size, its polls, how
      // long the run took from its start to going on live (ms) and when that
      // was (atMs, performance.now()); null for a page that started afresh.
      this.resumedRun = null;
      this.loaded = null;
      this.saveFailed = false;
      this.newGameControl();
    }

    // The kept run's size in bytes: 0 when there is none, -1 when what is
    // kept is not even bytes.
    load() {
      const store = storage();
      const text = store === null ? null : store.getItem(StorageKey);
      if (text === null) return 0;
      try {
        const raw = atob(text);
        this.loaded = new Uint8Array(raw.length);
        for (let i = 0; i < raw.length; ++i) this.loaded[i] = raw.charCodeAt(i);
      } catch (e) {
        return -1;
      }
      return this.loaded.length;
    }

    copyLoaded(to) {
      HEAPU8.set(this.loaded, to);
      this.loaded = null;
    }

    save(bytes, size) {
      const store = storage();
      if (store === null) return;
      try {
        store.setItem(StorageKey, toBase64(HEAPU8.subarray(bytes, bytes + size)));
      } catch (e) {
        // Full, or refused: the game goes on, only not kept.
        if (!this.saveFailed) console.warn(`Kelmory: the game in progress cannot be kept in this page (${e.name})`);
        this.saveFailed = true;
      }
    }

    clear() {
      const store = storage();
      if (store !== null) store.removeItem(StorageKey);
    }

    leftAside(why) {
      console.warn(`Kelmory: the game kept in this page was not resumed: ${why}; a new game starts`);
    }

    resumed(bytes, polls, ms) {
      this.resumedRun = {bytes, polls, ms, atMs: performance.now()};
    }

    // The room the page's controls need in a bar beside or above the picture.
    controlRoom() {
      const button = document.getElementById('new-game');
      if (button === null) return {width: 0, height: 0};
      const rect = button.getBoundingClientRect();
      return {width: Math.ceil(rect.right - rect.left) + 8, height: Math.ceil(rect.bottom - rect.top) + 8};
    }

    // "New game": the kept run is thrown away and the page starts afresh.
    newGameControl() {
      const button = document.getElementById('new-game');
      if (button === null) return;
      // The control's own pointer and keys are not the game's.
      for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'contextmenu']) {
        button.addEventListener(type, (event) => event.stopPropagation());
      }
      button.addEventListener('click', () => {
        this.clear();
        window.location.reload();
      });
    }
  }

  return new Journal();
})();
