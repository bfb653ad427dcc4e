/*
 * Builds two fixed errors, each pairing a code for the client program with a German sentence for
 * the player.
 */
#include "server/wire/door_wire.h"

namespace server {

protocol::Error ServerFullError() {
  return {.Code = "server_full",
          .Message = "Der Server ist voll – bitte später noch einmal versuchen"};
}

protocol::Error RoomForPlayerError() {
  return {.Code = "room_needed",
          .Message = "Verbindung getrennt: Ein Spieler am Tisch braucht den Platz"};
}

}  // namespace server
