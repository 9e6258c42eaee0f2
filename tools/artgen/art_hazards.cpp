#include "art.h"
#include "art_util.h"

using namespace Art;

void PaintFire(Canvas& c, int frame, int) { Placeholder(c, Pal::Orange, frame); }
void PaintTurret(Canvas& c, int frame, int) { Placeholder(c, Pal::DarkGrey, frame); }
void PaintCable(Canvas& c, int kind) { Placeholder(c, Pal::Tan, kind); }
void PaintSpikes(Canvas& c, bool bloody) { Placeholder(c, bloody ? Pal::Red : Pal::Steel); }
void PaintPress(Canvas& c, int frame, int) { Placeholder(c, Pal::Charcoal, frame); }
void PaintGrinder(Canvas& c, int frame, int) { Placeholder(c, Pal::Steel, frame); }
void PaintShock(Canvas& c, bool vertical, int frame, int) {
    Placeholder(c, vertical ? Pal::Cyan : Pal::SkyBlue, frame);
}
void PaintMine(Canvas& c, int frame, int) { Placeholder(c, Pal::Slate, frame); }
void PaintGhost(Canvas& c, int frame, int) { Placeholder(c, Pal::Ice, frame); }
void PaintSkeleton(Canvas& c) { Placeholder(c, Pal::Skin); }
void PaintLamp(Canvas& c, int frame, int) { Placeholder(c, Pal::Yellow, frame); }
