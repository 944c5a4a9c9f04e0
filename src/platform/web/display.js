// The page's display: the program's frames on the canvas, sized to the
// window, and its text console (what the program writes when it is not in
// graphics, and the farewell once it has ended) in place of the canvas.
/* global HEAPU8, KelmoryJournal */
/* exported KelmoryDisplay */

const KelmoryDisplay = (() => {
  // The 16 console and screen colours, as the frame uses them.
  const Palette = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500',
                   '#aaaaaa', '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff',
                   '#ffff55', '#ffffff'];

  class Display {
    constructor() {
      this.canvas = null;
      this.context2d = null;
      this.consoleBox = null;
      this.ended = false;
      this.image = null;  // ImageData over the program's picture
      this.imageAt = 0;
      // Resolves once the program has shown something: its first frame, or
      // text on the console.
      this.markShown = null;
      this.shown = new Promise((resolve) => {
        this.markShown = resolve;
      });
      window.addEventListener('resize', () => this.fit());
      document.addEventListener('fullscreenchange', () => this.fit());
    }

    elements() {
      if (this.canvas === null) {
        this.canvas = document.getElementById('screen');
        this.context2d = this.canvas.getContext('2d', {alpha: false});
        this.consoleBox = document.getElementById('console');
      }
    }

    // The largest 4:3 rectangle that fits the window, centred; the rest is the
    // page's black. The page's own controls (journal.js) sit in a bar beside or
    // above it: a window of the picture's own shape gives up strips for them.
    fit() {
      if (this.canvas === null) return;
      let scale = Math.min(window.innerWidth / 640, window.innerHeight / 480);
      const room = typeof KelmoryJournal === 'object' ? KelmoryJournal.controlRoom() : {width: 0, height: 0};
      if (window.innerWidth - 640 * scale < 2 * room.width && window.innerHeight - 480 * scale < 2 * room.height) {
        scale = Math.min(window.innerWidth / 640, (window.innerHeight - 2 * room.height) / 480);
      }
      this.canvas.style.width = `${Math.floor(640 * scale)}px`;
      this.canvas.style.height = `${Math.floor(480 * scale)}px`;
    }

    // True while the program's picture is up (input goes to it).
    showing() {
      return this.canvas !== null && !this.ended;
    }

    // Logical pixels of an event's place; one off the picture (on the bars)
    // is held at its edge by the program, as on the desktop.
    logical(event) {
      const rect = this.canvas.getBoundingClientRect();
      return [Math.floor((event.clientX - rect.left) * 640 / rect.width),
              Math.floor((event.clientY - rect.top) * 480 / rect.height)];
    }

    openDisplay() {
      this.elements();
      this.consoleBox.style.display = 'none';
      this.canvas.hidden = false;
      this.fit();
    }

    closeDisplay() {
      this.elements();
      this.canvas.hidden = true;
    }

    // The whole picture is at `rgba`; only the rectangle (x, y, w, h) of it
    // changed since the last.
    present(rgba, x, y, w, h) {
      // The picture over the program's memory, made again only when that
      // memory has grown (a new buffer) or the picture moved.
      if (this.image === null || this.image.data.buffer !== HEAPU8.buffer || this.imageAt !== rgba) {
        this.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, 640 * 480 * 4), 640, 480);
        this.imageAt = rgba;
      }
      this.context2d.putImageData(this.image, 0, 0, x, y, w, h);
      this.markShown();
    }

    pointerVisible(visible) {
      this.elements();
      this.canvas.style.cursor = visible ? 'default' : 'none';
    }

    toggleFullScreen() {
      const root = document.documentElement;
      if (document.fullscreenElement) {
        document.exitFullscreen().catch(() => {});
      } else if (root.requestFullscreen) {
        root.requestFullscreen().catch(() => {});
      }
    }

    // --- the text console ---------------------------------------------------------------
    consoleClear(bg) {
      this.elements();
      this.consoleBox.textContent = '';
      this.consoleBox.style.background = Palette[bg];
    }

    consoleText(text, fg, bg) {
      this.elements();
      const span = document.createElement('span');
      span.textContent = text;
      span.style.color = Palette[fg];
      span.style.background = Palette[bg];
      this.consoleBox.appendChild(span);
      this.markShown();
    }

    programEnded() {
      this.elements();
      this.ended = true;
      this.canvas.remove();
      this.consoleBox.style.display = 'block';
      this.markShown();
    }
  }

  return new Display();
})();
