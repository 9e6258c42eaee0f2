#pragma once

#include "canvas.h"

#include <string>

// The painters of every picture. Each draws one picture into a canvas of the picture's
// size; animated ones get their frame number and the length of their series, and must
// loop: frame count - 1 leads back to frame 0.

// [SECTION] Terrain: art_terrain.cpp
void PaintBricks(Canvas& c);
void PaintLadder(Canvas& c);
void PaintConcrete(Canvas& c);
void PaintIron(Canvas& c);
// kind 1..8: horizontal, vertical, four elbows, a T and a cross.
void PaintPipe(Canvas& c, int kind);

// [SECTION] Hazards: art_hazards.cpp
void PaintFire(Canvas& c, int frame, int count);
void PaintTurret(Canvas& c, int frame, int count);
// kind 0..3: horizontal span, vertical drop, wall anchor, ceiling anchor.
void PaintCable(Canvas& c, int kind);
void PaintSpikes(Canvas& c, bool bloody);
void PaintPress(Canvas& c, int frame, int count);
void PaintGrinder(Canvas& c, int frame, int count);
void PaintShock(Canvas& c, bool vertical, int frame, int count);
void PaintMine(Canvas& c, int frame, int count);
void PaintGhost(Canvas& c, int frame, int count);
void PaintSkeleton(Canvas& c);
void PaintLamp(Canvas& c, int frame, int count);

// [SECTION] Pickups and weapons: art_pickups.cpp
void PaintKey(Canvas& c, int frame, int count);
void PaintLife(Canvas& c, int frame, int count);
void PaintBronze(Canvas& c, int frame, int count);
void PaintSilver(Canvas& c, int frame, int count);
void PaintGold(Canvas& c, int frame, int count);
void PaintCrown(Canvas& c, int frame, int count);
void PaintShotgun(Canvas& c, int frame, int count);
void PaintShells(Canvas& c, int frame, int count);
void PaintRifle(Canvas& c, int frame, int count);
void PaintMagazine(Canvas& c, int frame, int count);
void PaintLaser(Canvas& c, int frame, int count);
void PaintEnergyCell(Canvas& c, int frame, int count);

// [SECTION] Figures and fixtures: art_figures.cpp
// player 1 or 2 (the portals, flags and players of player I and player II).
void PaintPortal(Canvas& c, int player, int frame, int count);
// number 1..3
void PaintDoor(Canvas& c, int number);
void PaintFlag(Canvas& c, int player, int frame, int count);
void PaintPlayer(Canvas& c, int player);
void PaintEmptyMarker(Canvas& c);

// [SECTION] Interface: art_interface.cpp
void PaintPointer(Canvas& c, bool lit);
void PaintSmallPointer(Canvas& c);
void PaintCellCursor(Canvas& c);
void PaintBackdrop(Canvas& c);
void PaintRuler(Canvas& c);
void PaintPanelLabel(Canvas& c);
void PaintPanel(Canvas& c);
void PaintTabButton(Canvas& c, int number, bool active);
// A palette icon: the object's map picture above its caption (no caption when empty).
void PaintIcon(Canvas& c, const Canvas& object, const std::string& caption,
               const std::string& badge = {});
// The icon of a palette slot without an object.
void PaintEmptyIcon(Canvas& c, const std::string& caption, const std::string& code);

// [SECTION] Application icon: art_icon.cpp
// The desktop icon at the canvas's size, one of AppIconSizes (square); what it leaves
// unpainted is its transparent surround.
void PaintAppIcon(Canvas& c);
inline constexpr int AppIconSizes[] = {48, 64, 128, 256};
