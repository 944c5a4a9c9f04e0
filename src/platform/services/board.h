// The board's facts as the game last told them (TellBoard, services.h), and
// as the backend was last handed them.
#pragma once

class Backend;

namespace services {

// Hands `backend` the facts told since it was last handed them, if they
// differ from those.
void HandOverBoard(Backend& backend);
void ResetBoard();  // nothing told, nothing handed over: a fresh run

}  // namespace services
