// The run in progress, kept in the page's storage (localStorage) so that a
// page closed and opened again goes on where it was: the program saves its
// journal after every input and clears it when the run ends (web_entry.cpp);
// at start it reads it back. Beside it, how far the run had got (its program
// time) when it was last saved or the page was left, so that what came after
// the last input (a tune, the computer's reply) is made at once too, not
// again in real time. Also the page's "New game" control, which throws the
// kept run away. Self-contained: the page's other scripts are named in page.js.
/* global Module, HEAPU8, KelmoryShare */
/* exported KelmoryJournal */

const KelmoryJournal = (() => {
  const StorageKey = 'kelmory.run';
  // {journal, us}: the program time reached, and the kept journal it goes
  // with (its checksum, the last 4 bytes), so that a point noted for another
  // journal is never taken for this one.
  const ReachedKey = 'kelmory.reached';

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

  // A journal's own checksum, as text: which journal a point reached goes with.
  function journalTag(bytes) {
    const tail = bytes.subarray(Math.max(0, bytes.length - 4));
    return Array.from(tail, (b) => b.toString(16).padStart(2, '0')).join('');
  }

  // The program's time now, or -1 when no program runs.
  function programTimeUs() {
    const running = typeof Module === 'object' && typeof Module._kelmory_program_time_us === 'function';
    return running ? Module._kelmory_program_time_us() : -1;
  }

  class Journal {
    constructor() {
      // The kept run this page played at its start: its size, its polls, how
      // long the run took from its start to going on live (ms) and when that
      // was (atMs, performance.now()); null for a page that started afresh.
      this.resumedRun = null;
      this.loaded = null;
      this.saveFailed = false;
      this.keptTag = null;  // journalTag of the journal kept now, once read or saved
      this.pending = null;  // a journal to keep once the program has gone on (save)
      this.newGameControl();
      // A page left (closed, reloaded, or hidden, which on a phone may be
      // the last it hears before it is thrown away) notes how far it got.
      window.addEventListener('pagehide', () => this.noteReached());
      document.addEventListener('visibilitychange', () => {
        if (document.visibilityState === 'hidden') this.noteReached();
      });
    }

    noteReached() {
      const store = storage();
      const us = programTimeUs();
      if (store === null || this.keptTag === null || us < 0) return;
      try {
        store.setItem(ReachedKey, JSON.stringify({journal: this.keptTag, us}));
      } catch (e) {
        // Full, or refused: the run is resumed from its last input instead.
      }
    }

    // How far the kept run had got, read back (program time), or -1 when
    // nothing is noted for the journal read.
    reachedUs() {
      const store = storage();
      const text = store === null ? null : store.getItem(ReachedKey);
      if (text === null || this.keptTag === null) return -1;
      try {
        const reached = JSON.parse(text);
        if (reached !== null && reached.journal === this.keptTag && Number.isSafeInteger(reached.us) &&
            reached.us > 0) {
          return reached.us;
        }
      } catch (e) {
        // Not what this page writes: as if nothing were noted.
      }
      return -1;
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
      this.keptTag = journalTag(this.loaded);
      return this.loaded.length;
    }

    copyLoaded(to) {
      HEAPU8.set(this.loaded, to);
      this.loaded = null;
    }

    // Kept once the program has gone as far as it goes on the input (a copy
    // now, the storage in a microtask, still before anything else the page
    // does): the frame that answers a key is not held up by it.
    save(bytes, size) {
      const scheduled = this.pending !== null;
      this.pending = HEAPU8.slice(bytes, bytes + size);
      if (!scheduled) queueMicrotask(() => this.keepPending());
    }

    keepPending() {
      const journal = this.pending;
      this.pending = null;
      const store = storage();
      if (journal === null || store === null) return;
      try {
        store.setItem(StorageKey, toBase64(journal));
        this.keptTag = journalTag(journal);
        this.noteReached();
      } catch (e) {
        // Full, or refused: the game goes on, only not kept. What is kept is
        // an earlier journal now, which a later point would carry past
        // input it does not hold: none is noted from here on.
        this.keptTag = null;
        if (!this.saveFailed) console.warn(`Kelmory: the game in progress cannot be kept in this page (${e.name})`);
        this.saveFailed = true;
      }
    }

    clear() {
      const store = storage();
      this.pending = null;
      this.keptTag = null;
      if (store === null) return;
      store.removeItem(StorageKey);
      store.removeItem(ReachedKey);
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
      // The match's controls (share.js) take a corner of the same bar.
      const tools = typeof KelmoryShare === 'object' ? KelmoryShare.room() : {width: 0, height: 0};
      if (button === null) return tools;
      const rect = button.getBoundingClientRect();
      return {width: Math.max(Math.ceil(rect.right - rect.left) + 8, tools.width),
              height: Math.max(Math.ceil(rect.bottom - rect.top) + 8, tools.height)};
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
        // Without a match played from the address's fragment.
        const address = window.location.href.split('#')[0];
        if (address === window.location.href) {
          window.location.reload();
        } else {
          window.location.replace(address);
        }
      });
    }
  }

  return new Journal();
})();
