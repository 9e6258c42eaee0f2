/*
 * Describes every picture as a recipe, with its list, index, size, transparent colour and a
 * painter function, and turns recipes into finished pixels. Three builders each fill one list, and
 * an index is simply the recipe's position in its list, so the order of the calls is part of the
 * result. The icon list is derived from the map pictures and reuses their painters. AllPictures
 * joins the lists once and keeps them; Finish then runs a painter on a fresh canvas, fills in the
 * transparent colour and checks the outcome.
 */
#include "picture_lists.h"

#include "art.h"

#include <map>
#include <sstream>

namespace {

// [SECTION] DXImage: the map objects and the preview's pictures

using FramePainter = std::function<void(Canvas&, int frame, int count)>;

// Appends one recipe; the index is the list's size before the push. Width and Height are left at
// the recipe's defaults, and without a group the picture forms a group of its own.
void AddStill(std::vector<PictureRecipe>& list, const std::string& name, bool transparent,
              std::uint32_t key, std::function<void(Canvas&)> paint,
              const std::string& group = {}) {
    PictureRecipe recipe;
    recipe.List = "DXImage";
    recipe.Index = static_cast<int>(list.size());
    recipe.Name = name;
    recipe.Transparent = transparent;
    recipe.TransparentColor = key;
    recipe.Group = group.empty() ? name : group;
    recipe.Paint = std::move(paint);
    list.push_back(std::move(recipe));
}

// Adds one still per frame, named base0, base1 and so on, all in the group base. The lambda copies
// paint, frame and count because it runs long after this call has returned.
void AddSeries(std::vector<PictureRecipe>& list, const std::string& base, int count,
               std::uint32_t key, const FramePainter& paint) {
    for (int frame = 0; frame < count; ++frame)
        AddStill(
            list, base + std::to_string(frame), true, key,
            [paint, frame, count](Canvas& c) { paint(c, frame, count); }, base);
}

// Inserting, removing or moving a call shifts the index of everything after it. The first four
// stills take 0 to 3, the frames of Огонь 4 to 7 and those of Ключ 8 to 15.
std::vector<PictureRecipe> ImageList() {
    using namespace TColor;
    std::vector<PictureRecipe> list;
    AddStill(list, "Кирпич", false, Gray, PaintBricks);
    AddStill(list, "Лестница", true, SpringGreen, PaintLadder);
    AddStill(list, "Бетон", true, Black, PaintConcrete);
    AddStill(list, "Железо", true, Silver, PaintIron);
    AddSeries(list, "Огонь", 4, White, PaintFire);
    AddSeries(list, "Ключ", 8, White, PaintKey);
    AddSeries(list, "Жизнь", 4, White, PaintLife);
    AddSeries(list, "Turel", 4, Fuchsia, PaintTurret);
    for (int kind = 0; kind < 4; ++kind)
        AddStill(
            list, "Tros" + std::to_string(kind), true, White,
            [kind](Canvas& c) { PaintCable(c, kind); }, "Tros");
    AddStill(
        list, "Shipy", true, White, [](Canvas& c) { PaintSpikes(c, false); }, "Shipy");
    AddStill(
        list, "ShipyBlood", true, White, [](Canvas& c) { PaintSpikes(c, true); }, "Shipy");
    AddSeries(list, "Press", 15, Fuchsia, PaintPress);
    // PaintShock and some other painters take an extra argument, which a small lambda fixes so
    // that they fit FramePainter.
    AddSeries(list, "ShokV", 7, Fuchsia,
              [](Canvas& c, int f, int n) { PaintShock(c, true, f, n); });
    AddSeries(list, "ShokH", 7, Fuchsia,
              [](Canvas& c, int f, int n) { PaintShock(c, false, f, n); });
    AddSeries(list, "Mine", 18, Fuchsia, PaintMine);
    AddSeries(list, "Ghost", 4, Fuchsia, PaintGhost);
    AddSeries(list, "Disk", 11, Black, PaintBronze);
    for (int kind = 1; kind <= 8; ++kind) {
        // T5, T6 and T7 are keyed on white; the other five are opaque, so their painter has to
        // cover every pixel or Finish reports an error.
        const bool transparent = kind >= 5 && kind <= 7;
        AddStill(
            list, "T" + std::to_string(kind), transparent, transparent ? White : Black,
            [kind](Canvas& c) { PaintPipe(c, kind); }, "T");
    }
    AddSeries(list, "IPort", 3, Fuchsia, [](Canvas& c, int f, int n) { PaintPortal(c, 1, f, n); });
    AddSeries(list, "IIPort", 3, Fuchsia, [](Canvas& c, int f, int n) { PaintPortal(c, 2, f, n); });
    // Door0 is door 1, Door1 door 2 and Door2 door 3; the list keeps them as 0, 2, 1.
    AddStill(
        list, "Door0", true, White, [](Canvas& c) { PaintDoor(c, 1); }, "Door");
    AddStill(
        list, "Door2", true, White, [](Canvas& c) { PaintDoor(c, 3); }, "Door");
    AddStill(
        list, "Door1", true, White, [](Canvas& c) { PaintDoor(c, 2); }, "Door");
    AddSeries(list, "IFlag", 3, White, [](Canvas& c, int f, int n) { PaintFlag(c, 1, f, n); });
    AddSeries(list, "IIFlag", 3, White, [](Canvas& c, int f, int n) { PaintFlag(c, 2, f, n); });
    AddSeries(list, "Lamp", 11, White, PaintLamp);
    AddSeries(list, "Circular", 3, Fuchsia, PaintGrinder);
    AddStill(list, "SceletRest", true, Fuchsia, PaintSkeleton);
    AddStill(
        list, "IPlayer", true, SpringGreen, [](Canvas& c) { PaintPlayer(c, 1); }, "Player");
    AddStill(
        list, "IIPlayer", true, Fuchsia, [](Canvas& c) { PaintPlayer(c, 2); }, "Player");
    AddStill(list, "пусто", true, Yellow, PaintEmptyMarker);
    // back() is the recipe added just above, so these two lines must directly follow that call.
    list.back().Width = 34;
    list.back().Height = 34;
    AddSeries(list, "ShootGun", 4, Fuchsia, PaintShotgun);
    AddSeries(list, "Bulets", 7, White, PaintShells);
    AddSeries(list, "Silver", 11, Black, PaintSilver);
    AddSeries(list, "Gold", 11, Fuchsia, PaintGold);
    AddSeries(list, "Crown", 11, Fuchsia, PaintCrown);
    AddSeries(list, "Automat", 4, Fuchsia, PaintRifle);
    AddSeries(list, "Laser", 4, Fuchsia, PaintLaser);
    AddSeries(list, "ABulets", 8, Fuchsia, PaintMagazine);
    AddSeries(list, "LBulets", 10, Fuchsia, PaintEnergyCell);
    return list;
}

// [SECTION] ItemList: the palette icons

// The caption of each object code's icon and the map picture it shows, codes 1..46.
struct IconEntry {
    // Picture must equal a recipe name from ImageList, frame number included, as in Press2. Badge
    // is a second text, which tells apart entries that share a caption, such as the three named
    // ПАТРОНЫ.
    const char* Caption;
    const char* Picture;
    const char* Badge;
};

// Code n is stored at index n - 1, so code 14 is the entry that shows Press2. The order here
// therefore fixes which object each code stands for.
const IconEntry IconEntries[46] = {
    {"КИРПИЧИ", "Кирпич", ""},     {"ЛЕСТНИЦА", "Лестница", ""},
    {"БЕТОН", "Бетон", ""},        {"ЖЕЛЕЗО", "Железо", ""},
    {"ОГОНЬ", "Огонь1", ""},       {"КЛЮЧИК", "Ключ0", ""},
    {"ЖИЗНЯК", "Жизнь0", ""},      {"ТУРЕЛЬ", "Turel0", ""},
    {"ТРОС", "Tros0", ""},         {"ТРОС", "Tros1", ""},
    {"ТРОС", "Tros2", ""},         {"ШИПЫ", "Shipy", ""},
    {"ШИПЫ", "ShipyBlood", ""},    {"ПРЕСС", "Press2", ""},
    {"МЯСОРУБ.", "Circular2", ""}, {"ЭЛ.ШОК", "ShokV0", ""},
    {"ЭЛ.ШОК", "ShokH1", ""},      {"МИНА", "Mine0", ""},
    {"ПРИЗРАК", "Ghost0", ""},     {"СКЕЛЕТ", "SceletRest", "LIVE!"},
    {"СКЕЛЕТ", "SceletRest", ""},  {"БРОНЗА", "Disk0", ""},
    {"ТРУБА", "T1", ""},           {"ТРУБА", "T2", ""},
    {"ТРУБА", "T3", ""},           {"ТРУБА", "T4", ""},
    {"ТРУБА", "T5", ""},           {"ТРУБА", "T6", ""},
    {"ТРУБА", "T7", ""},           {"ТРУБА+", "T8", ""},
    {"ПОРТАЛ-I", "IPort1", ""},    {"ПОРТАЛ-II", "IIPort1", ""},
    {"ДВЕРЬ(1)", "Door0", ""},     {"ДВЕРЬ(2)", "Door1", ""},
    {"ДВЕРЬ(3)", "Door2", ""},     {"ИГРОК-I", "IPlayer", ""},
    {"ИГРОК-II", "IIPlayer", ""},  {"РУЖЬЕ", "ShootGun0", ""},
    {"ПАТРОНЫ", "Bulets0", "РУЖ"}, {"СЕРЕБРО", "Silver0", ""},
    {"ЗОЛОТО", "Gold0", ""},       {"КОРОНА", "Crown4", ""},
    {"АВТОМАТ", "Automat0", ""},   {"ПАТРОНЫ", "ABulets0", "АВТ"},
    {"ЛАЗЕР", "Laser0", ""},       {"ПАТРОНЫ", "LBulets0", "ЛАЗ"},
};

// Codes listed here get blue as their transparent colour and the other icons get fuchsia. The
// numbers are positions in IconEntries, for example 22 for Disk0 and 36 for IPlayer, and must
// follow if entries move.
bool BlueKeyedIcon(int code) {
    for (int c : {22, 36, 38, 39, 43, 44, 45, 46})
        if (c == code)
            return true;
    return false;
}

// Builds the icons from the map recipes. The name table points into images and is used only during
// this call; each icon keeps its own copy of the painter, so images need not outlive the list.
std::vector<PictureRecipe> ItemListPictures(const std::vector<PictureRecipe>& images) {
    std::map<std::string, const PictureRecipe*> byName;
    for (const auto& recipe : images)
        byName[recipe.Name] = &recipe;

    std::vector<PictureRecipe> list;
    auto add = [&](const std::string& name, int height, std::uint32_t key,
                   std::function<void(Canvas&)> paint) {
        PictureRecipe recipe;
        recipe.List = "ItemList";
        recipe.Index = static_cast<int>(list.size());
        recipe.Name = name;
        recipe.Width = 34;
        recipe.Height = height;
        recipe.Transparent = true;
        recipe.TransparentColor = key;
        recipe.Group = "Icons";
        recipe.Paint = std::move(paint);
        list.push_back(std::move(recipe));
    };

    // Takes index 0, so that the icons of codes 1 to 46 land on the index equal to their code.
    add("0", 42, TColor::Fuchsia, [](Canvas& c) { PaintEmptyIcon(c, "ПУСТО", ""); });
    for (int code = 1; code <= 46; ++code) {
        const IconEntry& entry = IconEntries[code - 1];
        // at throws std::out_of_range for a name that is not in the image list, so a misspelt
        // entry fails while the lists are built and not as a missing icon.
        const PictureRecipe& object = *byName.at(entry.Picture);
        add(std::to_string(code), 42, BlueKeyedIcon(code) ? TColor::Blue : TColor::Fuchsia,
            [paint = object.Paint, entry](Canvas& c) {
                // The object is painted on a canvas of its own and then handed to PaintIcon, so
                // its painter works in map coordinates and knows nothing of the icon's frame.
                Canvas picture(32, 32);
                paint(picture);
                PaintIcon(c, picture, entry.Caption, entry.Badge);
            });
    }
    // One picture covers six codes, and from here on index and code differ: this one has index 47,
    // code 53 has 48 and code 60 has 55.
    add("47 - 52 none", 34, TColor::Fuchsia, [](Canvas& c) { PaintEmptyIcon(c, "", "47-52"); });
    for (int code = 53; code <= 60; ++code)
        add(std::to_string(code), 34, TColor::Fuchsia,
            [code](Canvas& c) { PaintEmptyIcon(c, "", std::to_string(code)); });
    return list;
}

// [SECTION] DXImageCursor: pointers, cell cursor, backgrounds, panel and tab buttons

std::vector<PictureRecipe> CursorList() {
    using namespace TColor;
    std::vector<PictureRecipe> list;
    // Like AddStill, but with the size and the group always given, as the pictures of this list
    // differ in size.
    auto add = [&](const std::string& name, int w, int h, bool transparent, std::uint32_t key,
                   std::function<void(Canvas&)> paint, const std::string& group) {
        PictureRecipe recipe;
        recipe.List = "DXImageCursor";
        recipe.Index = static_cast<int>(list.size());
        recipe.Name = name;
        recipe.Width = w;
        recipe.Height = h;
        recipe.Transparent = transparent;
        recipe.TransparentColor = key;
        recipe.Group = group;
        recipe.Paint = std::move(paint);
        list.push_back(std::move(recipe));
    };
    add(
        "Cursor1", 24, 24, true, Fuchsia, [](Canvas& c) { PaintPointer(c, false); }, "Cursor");
    add(
        "Cursor2", 24, 24, true, Fuchsia, [](Canvas& c) { PaintPointer(c, true); }, "Cursor");
    add("Cursor3", 16, 16, true, Fuchsia, PaintSmallPointer, "Cursor");
    add("PositionCur", 32, 32, true, Fuchsia, PaintCellCursor, "Cursor");
    add("Фон", 10, 18, true, Fuchsia, PaintBackdrop, "Cursor");
    add("Фон_линейка", 32, 32, true, PaleYellow, PaintRuler, "Cursor");
    add("PanelLabel", 32, 32, false, Navy, PaintPanelLabel, "Cursor");
    add("PanelEdit", 1024, 128, false, PanelBlue, PaintPanel, "Panel");
    // The A and P pictures alternate after the eight pictures above: But1A has index 8, But1P 9,
    // and But4P 15. Only But1P is transparent; for the rest the key is merely recorded in the
    // recipe.
    for (int n = 1; n <= 4; ++n) {
        const std::string number = std::to_string(n);
        const std::uint32_t key = n == 1 ? PanelBlue : Navy;
        add(
            "But" + number + "A", 32, 32, false, key,
            [n](Canvas& c) { PaintTabButton(c, n, true); }, "But");
        add(
            "But" + number + "P", 32, 32, n == 1, key,
            [n](Canvas& c) { PaintTabButton(c, n, false); }, "But");
    }
    return list;
}

// The images are built first because the icons need their painters, yet they go last in the
// result. The order is cursor list, item list, image list, and the manifest and the contact sheet
// follow it.
std::vector<PictureRecipe> BuildAll() {
    std::vector<PictureRecipe> images = ImageList();
    std::vector<PictureRecipe> all = CursorList();
    std::vector<PictureRecipe> items = ItemListPictures(images);
    all.insert(all.end(), items.begin(), items.end());
    all.insert(all.end(), images.begin(), images.end());
    return all;
}

} // namespace

// Built on the first call and kept until the program ends. The vector never changes afterwards, so
// the recipe pointers in finished pictures stay valid.
const std::vector<PictureRecipe>& AllPictures() {
    static const std::vector<PictureRecipe> all = BuildAll();
    return all;
}

// Paints a recipe and checks that its transparency works out. Problems are returned in Error,
// which stays empty on success; the pixels are filled in either way. The result points to the
// recipe, which must outlive it.
FinishedPicture Finish(const PictureRecipe& recipe) {
    Canvas canvas(recipe.Width, recipe.Height);
    recipe.Paint(canvas);
    // Opaque pictures skip this step, so that gaps in them are counted as holes below and not
    // quietly filled.
    if (recipe.Transparent)
        canvas.ClosePinholes();

    FinishedPicture done;
    done.Recipe = &recipe;
    done.Pixels.resize(static_cast<size_t>(recipe.Width * recipe.Height));
    const Rgb key = FromTColor(recipe.TransparentColor);
    int background = 0;
    int clashes = 0;
    int holes = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < recipe.Height; ++y) {
        for (int x = 0; x < recipe.Width; ++x) {
            Rgb& out = done.Pixels[static_cast<size_t>(y * recipe.Width + x)];
            if (!canvas.IsSet(x, y)) {
                // Unpainted pixels take the key colour even in an opaque picture, but there each
                // one also counts as a hole.
                out = key;
                ++background;
                if (!recipe.Transparent)
                    ++holes;
                continue;
            }
            out = canvas.At(x, y);
            // Colours are compared after reduction to 16 bits, since different 24-bit colours can
            // meet there. With a black key, a figure pixel of (7, 3, 7) also reduces to 0 and
            // would disappear.
            if (recipe.Transparent && ToRgb565(out) == ToRgb565(key)) {
                // Counts every clash but remembers only the first position, in row order, for the
                // message.
                if (clashes++ == 0) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    // At most one message is given. Holes arise only in opaque pictures and clashes only in
    // transparent ones; the last case catches a transparent picture that was painted over
    // completely.
    std::ostringstream error;
    if (holes > 0)
        error << "opaque picture has " << holes << " unpainted pixels";
    else if (clashes > 0)
        error << clashes << " figure pixels vanish as the transparent colour, first at (" << firstX
              << ", " << firstY << ")";
    else if (recipe.Transparent && background == 0)
        error << "transparent picture shows no transparent colour";
    done.Error = error.str();
    return done;
}
