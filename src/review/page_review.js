// The page's "Review" control: once a match is decided (its final screen,
// the question whether to play again, the farewell) the control beside the
// picture opens the review of the run's battles, made in the module
// (page_review.cpp) as kelmory --review makes it, shown as tables a screen
// reader reads: a table a battle, a row for each of the player's moves with
// the board it was played on drawn small. The game keeps the focus and its
// keys; only Esc, while the review is open, closes it instead.
/* global Module */
/* exported KelmoryReview */

const KelmoryReview = (() => {
  const SvgNs = 'http://www.w3.org/2000/svg';
  // The game's colours for the two sides' pieces, and an empty square.
  const Fill = {human: '#0000aa', computer: '#aa0000', empty: '#555555'};
  const Cell = 10;  // an SVG board's square, in its own units

  function squareName(square) {
    return `${square % 5 + 1},${Math.floor(square / 5) + 1}`;
  }

  function squareNames(bits) {
    const names = [];
    for (let square = 0; square < 25; ++square) {
      if ((bits >>> square) & 1) names.push(squareName(square));
    }
    return names;
  }

  function element(name, text, attributes) {
    const node = document.createElement(name);
    if (text !== undefined) node.textContent = text;
    for (const key of Object.keys(attributes || {})) node.setAttribute(key, attributes[key]);
    return node;
  }

  function svgNode(name, attributes) {
    const node = document.createElementNS(SvgNs, name);
    // (Debian's emcc's minifier breaks a destructuring for-of.)
    for (const key of Object.keys(attributes)) node.setAttribute(key, `${attributes[key]}`);
    return node;
  }

  // The board a move was played on: the pieces, the square played outlined,
  // a dot on each square that was worth the most.
  function board(move, human, computer, played, best) {
    const size = 5 * Cell + 1;
    const list = (bits) => squareNames(bits).join(' ') || 'none';
    const svg = svgNode('svg', {
      viewBox: `0 0 ${size} ${size}`, width: size, height: size, role: 'img',
      'aria-label': `Board before move ${move}: yours ${list(human)}; the computer's ${list(computer)}; ` +
                    `you played ${squareName(played)}; best ${list(best)}`,
    });
    for (let square = 0; square < 25; ++square) {
      const x = (square % 5) * Cell + 1;
      const y = Math.floor(square / 5) * Cell + 1;
      const bit = (bits) => (bits >>> square) & 1;
      const fill = bit(human) ? Fill.human : bit(computer) ? Fill.computer : Fill.empty;
      const rect = svg.appendChild(svgNode('rect', {x, y, width: Cell - 1, height: Cell - 1, fill}));
      if (square === played) rect.setAttribute('stroke', '#ffffff');
      if (bit(best)) {
        svg.appendChild(svgNode('circle', {cx: x + (Cell - 1) / 2, cy: y + (Cell - 1) / 2, r: 1.5, fill: '#ffff55'}));
      }
    }
    return svg;
  }

  class Review {
    constructor() {
      this.control = document.getElementById('review-open');
      this.panel = document.getElementById('review');
      if (this.control === null || this.panel === null) return;
      this.content = this.panel.querySelector('.content');
      // Their pointer is not the game's, nor does a press take the focus.
      for (const box of [this.control.parentElement, this.panel]) {
        for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel', 'contextmenu']) {
          box.addEventListener(type, (event) => event.stopPropagation());
        }
        box.addEventListener('mousedown', (event) => {
          if (event.target.closest('button') !== null) event.preventDefault();
        });
      }
      this.control.addEventListener('click', () => this.open());
      this.panel.querySelector('button').addEventListener('click', () => this.close());
      // Before the game's own handler: Esc closes an open review, and only that.
      window.addEventListener('keydown', (event) => {
        if (event.key !== 'Escape' || this.panel.hidden) return;
        event.preventDefault();
        event.stopImmediatePropagation();
        this.close();
      }, true);
    }

    // The module: a match is decided, or the next one has begun.
    offered(on) {
      if (this.control === null) return;
      this.control.classList.toggle('offered', on);
      if (!on) this.close();
    }

    open() {
      if (typeof Module._kelmory_review === 'function') Module._kelmory_review();
    }

    close() {
      this.panel.hidden = true;
      this.control.setAttribute('aria-expanded', 'false');
    }

    // The module's review: its text, line by line, in tables; `boards` holds
    // four numbers for each move's row, in order.
    made(text, boards) {
      this.content.textContent = '';
      let paragraph = null;
      let table = null;
      let row = 0;
      for (const line of text.split('\n')) {
        const words = line.trim();
        if (words === '') {
          paragraph = null;
        } else if (!line.startsWith(' ') && /^Match \d+, battle /.test(line)) {
          paragraph = null;
          table = this.content.appendChild(element('table'));
          table.appendChild(element('caption', line));
        } else if (!line.startsWith(' ')) {
          // A paragraph's lines, wrapped as text, joined.
          if (paragraph === null) {
            paragraph = this.content.appendChild(element('p', words));
          } else {
            paragraph.textContent += ` ${words}`;
          }
        } else if (/^move /.test(words)) {
          const head = table.createTHead().insertRow();
          for (const name of words.split(/\s{2,}/)) head.appendChild(element('th', name, {scope: 'col'}));
          head.appendChild(element('th', 'board', {scope: 'col', 'data-board': ''}));
        } else if (/^\d+ +\d,\d /.test(words)) {
          const cells = words.split(/\s+/);
          const tr = (table.tBodies[0] || table.createTBody()).insertRow();
          tr.appendChild(element('th', cells[0], {scope: 'row'}));
          for (const cell of cells.slice(1)) tr.appendChild(element('td', cell));
          const picture = tr.appendChild(element('td', undefined, {'data-board': ''}));
          picture.appendChild(board(cells[0], ...boards.subarray(4 * row, 4 * row + 4)));
          ++row;
        } else {
          table.createTFoot().insertRow().appendChild(element('td', words, {colspan: '6'}));
        }
      }
      this.panel.hidden = false;
      this.control.setAttribute('aria-expanded', 'true');
    }
  }

  return new Review();
})();
