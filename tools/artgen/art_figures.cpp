#include "art.h"
#include "art_util.h"

using namespace Art;

void PaintPortal(Canvas& c, int player, int frame, int) {
    Placeholder(c, player == 1 ? Pal::RoyalBlue : Pal::Orange, frame);
}
void PaintDoor(Canvas& c, int number) { Placeholder(c, Pal::Brown, number); }
void PaintFlag(Canvas& c, int player, int frame, int) {
    Placeholder(c, player == 1 ? Pal::SkyBlue : Pal::Pink, frame);
}
void PaintPlayer(Canvas& c, int player) {
    Placeholder(c, player == 1 ? Pal::RoyalBlue : Pal::Red);
}
void PaintEmptyMarker(Canvas& c) { Placeholder(c, Pal::Grey); }
