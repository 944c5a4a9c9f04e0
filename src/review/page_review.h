// The browser's Review (page_review.js): the run's battles followed on the
// board at every poll, as kelmory --review follows a demo's, and reviewed in
// the module when the page asks, the very text --review prints with the
// board of each of the human's moves beside it. The page's program only.
#pragma once

// Starts following the battles of the runs to come; the page is told when
// there is a match to review (one decided, until the next begins).
void FollowBattlesForReview();
