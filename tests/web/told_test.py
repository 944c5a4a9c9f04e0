"""The told part of the browser tests: a whole match at ?easy, played by
keys, whose texts in the page's live regions (announce.js) are those of the
table tests/data/easy_match_texts.txt, which the headless scenario test
plays too: the same texts in the same order, a refusal in the assertive
region and everything else in the polite one. The test waits on the texts
themselves: each question, prompt and battle is answered once it is told
and the program waits for input."""
import os

from kelmory_browser import Keys, Story, arrows

TABLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "data",
                     "easy_match_texts.txt")


def read_table():
    """The table's texts as [text, refusal], in order."""
    table = []
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            kind, text = line.split(": ", 1)
            table.append([text.replace("\\n", "\n"), kind == "refusal"])
    return table


def answers(table):
    """What the player types once the text at each index is told: the
    questions' answers, a key at each prompt, and each battle's squares
    typed ahead at once (the first battle opens with Enter on the centre,
    which the first move may not take)."""
    battles = []
    for text, _ in table:
        if text.startswith("Battle #"):
            battles.append([])
        elif len(text) == 7 and text.startswith("Blue ") and battles:
            battles[-1].append((ord(text[5]) - ord("A") + 1, int(text[6])))
    keys, battle, at = {}, 0, (3, 3)
    for i, (text, _) in enumerate(table):
        if text in ("Do you want to use sound (Y/N)?", "Do you want to play again (Y/N)?"):
            keys[i] = ["n"]
        elif text == "Do you want to go first (Y/N)?":
            keys[i] = ["y"]
        elif text.startswith("Press a key"):
            keys[i] = [" "]
        elif text.startswith("Battle #"):
            keys[i] = ([Keys.ENTER] if battle == 0 else []) + arrows(at, battles[battle])
            at = battles[battle][-1]
            battle += 1
    return keys


class ToldSession(Story):
    def __init__(self, browser, server):
        super().__init__()
        self.b = browser
        self.address = server.url("?easy")

    def case_whole_match_told(self):
        """A whole match at ?easy by keys: its live regions' texts are the table's, in order, the refusal assertive."""
        table = read_table()
        self.b.driver.get(self.address)
        for i, keys in sorted(answers(table).items()):
            self.b.wait(f"window.kelmoryProbe && kelmoryProbe.told.length > {i}", 40, f"the text {table[i][0]!r}")
            # Typed once the program waits for input (it drops keys typed
            # before a question or prompt is up).
            self.b.wait("kelmoryProbe.idle && kelmoryProbe.idleRun >= 3", 10, f"waiting at {table[i][0]!r}")
            self.b.keys(*keys)
        self.b.wait(f"kelmoryProbe.told.length >= {len(table)} && kelmoryProbe.ended", 10, "the farewell told")
        told = self.b.js("return kelmoryProbe.told")
        wrong = [f"#{i}: {got!r} for {want!r}" for i, (got, want) in enumerate(zip(told, table)) if got != want]
        self.check(len(told) == len(table) and not wrong,
                   f"{len(told)} texts for {len(table)}; " + "; ".join(wrong[:5]))

    CASES = ("whole_match_told",)

    def run(self):
        super().run(self.CASES)
