#include "art.h"
#include "art_util.h"

using namespace Art;

void PaintKey(Canvas& c, int frame, int) { Placeholder(c, Pal::Yellow, frame); }
void PaintLife(Canvas& c, int frame, int) { Placeholder(c, Pal::Red, frame); }
void PaintBronze(Canvas& c, int frame, int) { Placeholder(c, Pal::Brown, frame); }
void PaintSilver(Canvas& c, int frame, int) { Placeholder(c, Pal::Steel, frame); }
void PaintGold(Canvas& c, int frame, int) { Placeholder(c, Pal::Yellow, frame); }
void PaintCrown(Canvas& c, int frame, int) { Placeholder(c, Pal::Orange, frame); }
void PaintShotgun(Canvas& c, int frame, int) { Placeholder(c, Pal::DarkBrown, frame); }
void PaintShells(Canvas& c, int frame, int) { Placeholder(c, Pal::Red, frame); }
void PaintRifle(Canvas& c, int frame, int) { Placeholder(c, Pal::Charcoal, frame); }
void PaintMagazine(Canvas& c, int frame, int) { Placeholder(c, Pal::Ochre, frame); }
void PaintLaser(Canvas& c, int frame, int) { Placeholder(c, Pal::Teal, frame); }
void PaintEnergyCell(Canvas& c, int frame, int) { Placeholder(c, Pal::Green, frame); }
