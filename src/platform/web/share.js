// A match shared as a link. Once a match has ended the program offers it
// (web_backend.cpp): the page's "Share" control beside the picture then
// copies the page's address with the match in its fragment, and shows it.
// A page opened with such a fragment plays that match again (web_entry.cpp)
// and offers a new game once it is played; one whose match cannot be played
// says so in one line and starts as without it. Self-contained: the page's
// other scripts are named in page.js.
/* global KelmoryDisplay */
/* exported KelmoryShare */

const KelmoryShare = (() => {
  class Share {
    constructor() {
      this.text = '';
      this.link = '';
      this.playingBack = false;
      this.playedBack = false;
      this.tools = document.getElementById('match-tools');
      this.button = document.getElementById('share');
      this.field = document.getElementById('share-link');
      this.note = document.getElementById('match-note');
      if (this.tools === null) return;
      // The controls' own pointer is not the game's.
      for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'contextmenu']) {
        this.tools.addEventListener(type, (event) => event.stopPropagation());
      }
      // Keys in the link's field (to copy it by hand) are not the game's either.
      if (this.field !== null) this.field.addEventListener('keydown', (event) => event.stopPropagation());
      if (this.button !== null) this.button.addEventListener('click', () => this.share());
    }

    // The match in the page's address, '' when there is none; only ASCII
    // reaches the program (a link's text is URL-safe).
    fragment() {
      return window.location.hash.replace(/^#/, '').replace(/[^\x20-\x7e]/g, '?');
    }

    // The page's address without its fragment: a fresh start, or the base of a link.
    static address() {
      return window.location.href.split('#')[0];
    }

    // The program offers the match that just ended ('' : none any more).
    offer(text) {
      this.text = text;
      if (this.button === null) return;
      this.button.hidden = text === '';
      if (text === '' && this.field !== null) this.field.hidden = true;
      Share.refit();
    }

    // "Share": the page's address (without its query, which the match
    // holds itself) with the match in its fragment, on the clipboard and
    // shown as text.
    share() {
      if (this.text === '') return;
      this.link = `${window.location.origin}${window.location.pathname}#${this.text}`;
      if (this.field !== null) {
        // Not focused: the game's keys go on to the game.
        this.field.value = this.link;
        this.field.hidden = false;
      }
      if (navigator.clipboard) navigator.clipboard.writeText(this.link).catch(() => {});
      Share.refit();
    }

    // The fragment's match cannot be played: one line says why, and the
    // address loses it, so that a reload starts as the page now does.
    refused(why) {
      if (this.note !== null) {
        this.note.textContent = `This match link cannot be played: ${why}. A new game starts.`;
        this.note.hidden = false;
      }
      window.history.replaceState(null, '', Share.address());
      Share.refit();
    }

    playing() {
      this.playingBack = true;
    }

    // The match is played: the page's "New game" stands out.
    playedOut() {
      this.playedBack = true;
      const newGame = document.getElementById('new-game');
      if (newGame !== null) newGame.classList.add('offered');
    }

    // The room the controls take, beside or above the picture.
    room() {
      if (this.tools === null) return {width: 0, height: 0};
      const rect = this.tools.getBoundingClientRect();
      return {width: Math.ceil(rect.width) + 8, height: Math.ceil(rect.height) + 8};
    }

    static refit() {
      if (typeof KelmoryDisplay === 'object') KelmoryDisplay.fit();
    }
  }

  return new Share();
})();
