// The game's texts for screen readers: each text the program tells
// (web_backend.cpp's Say) goes into a visually hidden live region of the page
// (index.html), a refusal into the assertive one, everything else into the
// polite one, which a screen reader reads out in turn. Each text is a new
// paragraph, so that the same text told again is announced again; the
// oldest are dropped, so a long session keeps the page small.
/* exported KelmoryAnnounce */

const KelmoryAnnounce = (() => {
  const Kept = 12;  // paragraphs kept in each region

  class Announce {
    say(text, refusal) {
      const region = document.getElementById(refusal ? 'refused' : 'told');
      if (region === null) return;
      const paragraph = document.createElement('p');
      paragraph.textContent = text;
      region.appendChild(paragraph);
      while (region.childElementCount > Kept) region.firstElementChild.remove();
    }
  }

  return new Announce();
})();
