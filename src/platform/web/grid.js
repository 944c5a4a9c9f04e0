// The board for screen readers: a grid of 5 rows of 5 cells beside the
// canvas, visually hidden, that mirrors the board as the program reports it
// (web_backend.cpp) after every change; the canvas itself is hidden from the
// accessibility tree. The keys stay the program's (input.js): an arrow key
// moves the game's highlight, and the grid's focus follows the highlight the
// program reports, never the other way round. One tab stop: the highlighted
// cell (a roving tabindex). Nothing here runs but when the program reports.
/* global KelmoryDisplay */
/* exported KelmoryGrid */

const KelmoryGrid = (() => {
  const Size = 5;
  const Columns = 'ABCDE';
  // What a square holds, by the backend's numbers (platform/board_facts.h).
  const Holds = ['empty, you may place here', 'empty, blocked', 'blue', 'red'];

  class Grid {
    constructor() {
      this.region = document.getElementById('game');
      this.grid = document.getElementById('board');
      this.cells = [];
      for (let row = 0; row < Size; ++row) {
        const line = document.createElement('div');
        line.setAttribute('role', 'row');
        for (let col = 0; col < Size; ++col) {
          const cell = document.createElement('div');
          cell.setAttribute('role', 'gridcell');
          cell.tabIndex = -1;
          line.appendChild(cell);
          this.cells.push(cell);
        }
        this.grid.appendChild(line);
      }
      // Where a match's highlight starts, until the program says otherwise.
      this.stop = this.cells[2 * Size + 2];
      this.stop.tabIndex = 0;
      // The game has the keys from its first screen on, without a click
      // first (focusing lays the page out: not before that screen).
      KelmoryDisplay.shown.then(() => this.region.focus({preventScroll: true}));
    }

    // The 25 squares row by row from the top left, each a number of Holds;
    // the highlight's column and row (1..5), or 0 and 0 for none.
    show(squares, col, row) {
      squares.forEach((holds, i) => {
        const name = `${Columns[i % Size]}${Math.floor(i / Size) + 1}, ${Holds[holds]}`;
        if (this.cells[i].textContent !== name) this.cells[i].textContent = name;
      });
      this.grid.hidden = false;
      if (col === 0 || row === 0) return;
      const cell = this.cells[(row - 1) * Size + (col - 1)];
      if (cell !== this.stop) {
        this.stop.tabIndex = -1;
        cell.tabIndex = 0;
        this.stop = cell;
      }
      // Focus moves with the highlight while it is in the game (or nowhere),
      // never away from a control of the page's own.
      const focused = document.activeElement;
      if (focused !== cell && (focused === null || focused === document.body || this.region.contains(focused))) {
        cell.focus({preventScroll: true});
      }
    }

    // No board any more (the program has left graphics).
    hide() {
      this.grid.hidden = true;
    }
  }

  return new Grid();
})();
