#!/usr/bin/python3
"""The page's Review, in Debian's headless Chromium: the browser test's match
(tests/web/web_test.py, part review: ?easy, its two battles typed ahead, 12
moves of the player's) played to the question whether to play again; then
Review pressed (a real click of the driver) and closed (Esc) several times,
and each time

  - from pressing it (the pointerdown's time stamp) to the end of the first
    frame drawn with the review in it (the next animation frame, then a
    task after it);
  - of that, the module's review itself (Module._kelmory_review: the
    solver from a cold table, the text, the page's tables built from it).

Each press reviews afresh. The site's added size is told by comparing
build/web before and after (bench/README.md).

Usage: bench/review_web_figures.py [site-folder=build/web] [presses=7]
(build the site first: make build-web)
"""
import os
import statistics
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
import web_test  # noqa: E402
from kelmory_browser import Browser, Keys, Server  # noqa: E402
from page_figures import load_and_cores  # noqa: E402

TIMING = """
    window.kelmoryBench = {pressedAt: null, shown: [], review: []};
    const control = document.getElementById('review-open');
    window.addEventListener('pointerdown', (event) => {
      if (event.target === control) kelmoryBench.pressedAt = event.timeStamp;
    }, true);
    window.addEventListener('click', (event) => {
      if (event.target !== control) return;
      const pressed = kelmoryBench.pressedAt;
      requestAnimationFrame(() => setTimeout(() => kelmoryBench.shown.push(performance.now() - pressed), 0));
    }, true);
    // The runtime's first call of an export puts the export itself in its
    // place: the wrapper puts itself back.
    let review = Module._kelmory_review;
    const timed = () => {
      const start = performance.now();
      review();
      kelmoryBench.review.push(performance.now() - start);
      if (Module._kelmory_review !== timed) [review, Module._kelmory_review] = [Module._kelmory_review, timed];
    };
    Module._kelmory_review = timed;"""


def spread(values, digits=1):
    return (f"median {statistics.median(values):.{digits}f} ms, min {min(values):.{digits}f}, "
            f"max {max(values):.{digits}f}, first {values[0]:.{digits}f}")


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "build/web"
    presses = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    print(f"at the start: {load_and_cores()}")
    server = Server(folder)
    b = Browser(1280, 960)
    try:
        session = web_test.ReviewSession(b, server, desktop=None)
        session.case_review_not_offered_in_match()
        session.case_review_offered_at_final_screen()
        b.js(TIMING)
        for press in range(presses):
            b.driver.find_element("id", "review-open").click()
            b.wait(f"kelmoryBench.shown.length > {press}", 5, "the review shown")
            b.keys(Keys.ESCAPE)
            b.wait("document.getElementById('review').hidden", 5, "the review closed")
        shown, review, rows = b.js("return [kelmoryBench.shown, kelmoryBench.review, "
                                   "document.querySelectorAll('#review tbody tr').length]")
        print(f"Review pressed {presses} times ({rows} moves reviewed): pressing -> the frame with the review "
              f"{spread(shown)}; of that, the module's review and the tables {spread(review)}")
    finally:
        b.close()
        server.close()
    print(f"at the end: {load_and_cores()}")


if __name__ == "__main__":
    sys.exit(main())
