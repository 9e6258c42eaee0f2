// Tests for the sprite layer: creation and drawing order, deferred release, the
// overlap test, image sprites and background sprites, and the drifting backdrop
// of the scene.
#include "sprites/sprite.h"

#include "editor_harness.h"
#include "sprites/editor_sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mapedit::testing {
namespace {

// What the probes of one test saw happen to them, in order.
struct TJournal {
    // Tests compare these lists whole, so a missing, repeated or misplaced call fails as well as a
    // wrong one.
    std::vector<std::string> Advanced;
    std::vector<std::string> Rendered;
    std::vector<std::string> Destroyed;
};

// A 10 x 10 sprite at (0, 0) that writes every Advance, Render and its
// destruction to a journal.
class TProbe : public TSprite {
public:
    TProbe(TJournal& journal, std::string name) : Name(std::move(name)), m_journal(journal) {
        Width = 10;
        Height = 10;
    }
    // Runs while the engine is being torn down too, so a test must declare its journal before the
    // engine for the journal to outlive it.
    ~TProbe() override { m_journal.Destroyed.push_back(Name); }

    void Advance(int) override {
        // The name is written before the hook runs, so a hook that throws still leaves its probe
        // in the journal.
        m_journal.Advanced.push_back(Name);
        if (OnAdvance) {
            OnAdvance();
        }
    }
    void Render(TBackBuffer&) override { m_journal.Rendered.push_back(Name); }

    std::string Name;
    // Optional hook that lets a test create, kill or throw from inside the engine's walk; empty
    // means do nothing.
    std::function<void()> OnAdvance;

private:
    TJournal& m_journal;
};

using TNames = std::vector<std::string>;

// Joins the one-letter names into a string such as "cba", so an order can be compared at a glance.
// The cast is unchecked: the engine must hold nothing but probes.
std::string DrawnNames(const TSpriteEngine& engine) {
    std::string names;
    for (const TSprite* sprite : engine.DrawingOrder()) {
        names += static_cast<const TProbe*>(sprite)->Name;
    }
    return names;
}

// A picture whose every pixel is different, so a misplaced copy is caught
// anywhere.
TPicture PatternPicture(int width, int height, bool transparent = false) {
    std::vector<std::uint16_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Starting at 1 keeps every pixel different from the black buffer, and a step of 64
            // per row keeps values distinct for widths up to 64. The largest picture used here, 34
            // x 34, ends at 1 + 33 + 33 * 64 = 2146.
            pixels.push_back(static_cast<std::uint16_t>(1 + x + y * 64));
        }
    }
    return TPicture("Pattern", width, height, transparent, clFuchsia, std::move(pixels));
}

// Every pixel of the buffer is the picture's where one copy at (left, top)
// covers it, else 0.
::testing::AssertionResult PictureDrawnOnceAt(const TBackBuffer& buffer, const TPicture& picture,
                                              int left, int top) {
    // Scans the whole screen, not just the picture's area, so a second copy or a stray pixel fails
    // too. It expects a buffer that held nothing before the drawing.
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const int px = x - left;
            const int py = y - top;
            const bool inside = px >= 0 && px < picture.Width() && py >= 0 && py < picture.Height();
            // The inside test must come first, since px and py are outside the picture for most of
            // the screen.
            const std::uint16_t expected = inside ? picture.Pixel(px, py) : 0;
            if (buffer.At(x, y) != expected) {
                // Returns at the first wrong pixel, so a misplaced copy gives one message instead
                // of one for each pixel.
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << buffer.At(x, y) << ", expected "
                       << expected << " for a copy at (" << left << ", " << top << ")";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

bool AllBlack(const TBackBuffer& buffer) {
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            if (buffer.At(x, y) != 0) {
                return false;
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing order

struct TZOrderCase {
    const char* Title;
    // Probes "a", "b", "c" are created in this order with Z 0; then these Z are
    // set in turn.
    std::vector<std::pair<char, int>> SetZ;
    // The drawing order, first drawn first.
    std::string Drawn;
};

void PrintTo(const TZOrderCase& c, std::ostream* os) {
    *os << c.Title;
}

class SpriteDrawingOrderTest : public ::testing::TestWithParam<TZOrderCase> {};

// Checks the order twice, once as the engine lists it and once as RenderAll calls the probes, so
// the two can't drift apart.
TEST_P(SpriteDrawingOrderTest, FollowsZWithTheLastInsertedFirstAmongEquals) {
    TJournal journal;
    TSpriteEngine engine;
    std::map<char, TProbe*> probes;
    for (char name : {'a', 'b', 'c'}) {
        probes[name] = engine.Create<TProbe>(journal, std::string(1, name));
    }
    // The changes are applied one by one because their sequence decides the order among equal Z.
    for (const auto& [name, z] : GetParam().SetZ) {
        probes[name]->SetZ(z);
    }
    EXPECT_EQ(DrawnNames(engine), GetParam().Drawn);

    TBackBuffer buffer;
    // The probes keep their default place at (0, 0) and 10 x 10 size, so they overlap the screen
    // and none is skipped for its position.
    engine.RenderAll(buffer);
    std::string rendered;
    for (const std::string& name : journal.Rendered) {
        rendered += name;
    }
    EXPECT_EQ(rendered, GetParam().Drawn) << "RenderAll walks the drawing order";
}

// A sprite whose Z really changes goes in front of those already at its new Z. From "cba", moving
// a to 7 and back to 0 puts it before c, giving "acb"; setting the Z it already has moves nothing.
// The extreme values would break a comparison made by subtracting one Z from another.
const TZOrderCase ZOrderCases[] = {
    {"CreatedLastDrawnFirst", {}, "cba"},
    {"SameZKeepsThePlace", {{'a', 0}, {'b', 0}}, "cba"},
    {"AnotherZAndBackPutsItFirstAmongEquals", {{'a', 7}, {'a', 0}}, "acb"},
    {"LowerZDrawnFirst", {{'c', 2}, {'a', -1}}, "abc"},
    {"LastGivenTheZDrawnFirst", {{'a', 3}, {'c', 3}, {'b', 3}}, "bca"},
    {"SameZAfterAMoveKeepsThePlace", {{'b', 3}, {'a', 3}, {'b', 3}}, "cab"},
    {"ExtremeZ", {{'a', INT_MAX}, {'b', INT_MIN}}, "bca"},
};
INSTANTIATE_TEST_SUITE_P(Cases, SpriteDrawingOrderTest, ::testing::ValuesIn(ZOrderCases),
                         [](const auto& info) { return std::string(info.param.Title); });

// ---------------------------------------------------------------------------------------------
// AdvanceAll

TEST(SpriteEngineTest, AdvancesInCreationOrderAndSpritesBornDuringTheWalkWait) {
    TJournal journal;
    TSpriteEngine engine;
    TProbe* a = engine.Create<TProbe>(journal, "a");
    TProbe* b = engine.Create<TProbe>(journal, "b");
    TProbe* c = engine.Create<TProbe>(journal, "c");
    // The drawing order is the reverse; the update order must not follow it.
    a->SetZ(5);
    c->SetZ(-5);
    // A sprite with Moving off is passed over by the walk but still belongs to the engine, so it
    // is missing from Advanced and present in Count.
    b->Moving = false;
    // The hook runs again on the second walk; the flag keeps it from creating another pair then.
    bool spawned = false;
    a->OnAdvance = [&] {
        if (!spawned) {
            spawned = true;
            engine.Create<TProbe>(journal, "a1");
            engine.Create<TProbe>(journal, "a2");
        }
    };
    // The probe kills itself in the middle of the walk, which has to queue it and not free it
    // while its own Advance is running.
    c->OnAdvance = [&] { c->Kill(); };

    engine.AdvanceAll(1);
    EXPECT_EQ(journal.Advanced, (TNames{"a", "c"}));
    // Three original sprites, the killed c among them, plus the two born during the walk, which
    // count at once although they have not been advanced yet.
    EXPECT_EQ(engine.Count(), 5u);

    journal.Advanced.clear();
    engine.AdvanceAll(1);
    EXPECT_EQ(journal.Advanced, (TNames{"a", "c", "a1", "a2"}))
        << "a killed sprite is still advanced until it is released";
}

TEST(SpriteEngineTest, PassesTheMoveCountOn) {
    struct TCounter : TSprite {
        int Moves = 0;
        // Adding up the arguments makes both walks visible in one number: 1 + 3 = 4.
        void Advance(int moveCount) override { Moves += moveCount; }
    };
    TSpriteEngine engine;
    TCounter* counter = engine.Create<TCounter>();
    engine.AdvanceAll(1);
    engine.AdvanceAll(3);
    EXPECT_EQ(counter->Moves, 4);
}

// An Advance that throws leaves the engine as usable as before: sprites can be destroyed again
// (a Debug build asserts that none is destroyed during the walk) and the next walk runs.
TEST(SpriteEngineTest, AnAdvanceThatThrowsEndsTheWalk) {
    TJournal journal;
    TSpriteEngine engine;
    TProbe* a = engine.Create<TProbe>(journal, "a");
    TProbe* b = engine.Create<TProbe>(journal, "b");
    engine.Create<TProbe>(journal, "c");
    a->OnAdvance = [] { throw std::runtime_error("advance failed"); };

    EXPECT_THROW(engine.AdvanceAll(1), std::runtime_error);
    // The flag has to be reset while the exception unwinds; if it stayed set, the Destroy calls
    // below would count as happening during a walk.
    EXPECT_FALSE(engine.Advancing());
    EXPECT_EQ(journal.Advanced, (TNames{"a"})) << "the walk stops at the throw";

    // Removing a also removes the hook that throws, so the next walk can reach c, which the first
    // one never did.
    engine.Destroy(a);
    engine.Destroy(b);
    journal.Advanced.clear();
    engine.AdvanceAll(1);
    EXPECT_EQ(journal.Advanced, (TNames{"c"}));
}

// ---------------------------------------------------------------------------------------------
// Kill, ReleaseDead, Destroy

TEST(SpriteEngineTest, KilledSpriteLivesOnUntilReleasedAndReleaseGoesInReverseKillOrder) {
    TJournal journal;
    TSpriteEngine engine;
    TProbe* a = engine.Create<TProbe>(journal, "a");
    TProbe* b = engine.Create<TProbe>(journal, "b");
    engine.Create<TProbe>(journal, "c");
    TProbe* d = engine.Create<TProbe>(journal, "d");
    TBackBuffer buffer;

    // The repeated call checks that Kill can be made twice; a second queue entry would have the
    // same sprite released twice.
    b->Kill();
    b->Kill();
    EXPECT_TRUE(b->Dead());
    EXPECT_EQ(engine.DeadCount(), 1u) << "a second Kill queues nothing";

    engine.AdvanceAll(1);
    engine.RenderAll(buffer);
    // Killing b changes neither walk: it keeps its place in the update order and in the drawing
    // order until ReleaseDead.
    EXPECT_EQ(journal.Advanced, (TNames{"a", "b", "c", "d"}));
    EXPECT_EQ(journal.Rendered, (TNames{"d", "c", "b", "a"}));
    EXPECT_TRUE(journal.Destroyed.empty());

    // The queue now holds b, d, a in the order of their kills, and the release runs from its end:
    // a, d, b.
    d->Kill();
    a->Kill();
    engine.ReleaseDead();
    EXPECT_EQ(journal.Destroyed, (TNames{"a", "d", "b"}));
    EXPECT_EQ(engine.DeadCount(), 0u);

    // Destroyed is left uncleared on purpose, because the last check compares it again to show
    // that a second release adds nothing.
    journal.Advanced.clear();
    journal.Rendered.clear();
    engine.AdvanceAll(1);
    engine.RenderAll(buffer);
    EXPECT_EQ(journal.Advanced, (TNames{"c"}));
    EXPECT_EQ(journal.Rendered, (TNames{"c"}));
    engine.ReleaseDead();
    EXPECT_EQ(journal.Destroyed, (TNames{"a", "d", "b"})) << "nothing is released twice";
}

TEST(SpriteEngineTest, DestroyActsAtOnceOnLiveAndKilledSprites) {
    TJournal journal;
    TBackBuffer buffer;
    {
        // The engine lives in an inner block so that its destructor runs before the final checks,
        // while the journal still exists.
        TSpriteEngine engine;
        engine.Create<TProbe>(journal, "a");
        TProbe* b = engine.Create<TProbe>(journal, "b");
        TProbe* c = engine.Create<TProbe>(journal, "c");
        TProbe* d = engine.Create<TProbe>(journal, "d");
        TProbe* e = engine.Create<TProbe>(journal, "e");

        engine.Destroy(b);
        EXPECT_EQ(journal.Destroyed, (TNames{"b"}));

        c->Kill();
        d->Kill();
        // Destroying a killed sprite must take it out of the queue as well, or ReleaseDead would
        // later reach a sprite that is gone.
        engine.Destroy(c);
        EXPECT_EQ(journal.Destroyed, (TNames{"b", "c"}));
        EXPECT_EQ(engine.DeadCount(), 1u) << "the destroyed sprite leaves the release queue";

        engine.AdvanceAll(1);
        engine.RenderAll(buffer);
        EXPECT_EQ(journal.Advanced, (TNames{"a", "d", "e"}));
        EXPECT_EQ(journal.Rendered, (TNames{"e", "d", "a"}));
        EXPECT_EQ(DrawnNames(engine), "eda");

        engine.ReleaseDead();
        EXPECT_EQ(journal.Destroyed, (TNames{"b", "c", "d"}));

        // Leaves one live sprite, a, and one killed but unreleased, e, for the engine's destructor
        // to deal with.
        e->Kill();
        journal.Destroyed.clear();
    }
    // The engine destroys what is still alive, killed sprites included, each
    // once.
    std::sort(journal.Destroyed.begin(), journal.Destroyed.end());
    EXPECT_EQ(journal.Destroyed, (TNames{"a", "e"}));
}

// ---------------------------------------------------------------------------------------------
// RenderAll and the overlap test

struct TOverlapCase {
    const char* Title;
    double X;
    double Y;
    int Width;
    int Height;
    bool Rendered;
};

void PrintTo(const TOverlapCase& c, std::ostream* os) {
    *os << c.Title;
}

class SpriteOverlapTest : public ::testing::TestWithParam<TOverlapCase> {};

// Position affects drawing and not updating: a sprite off the screen must still advance, or it
// could never move back in.
TEST_P(SpriteOverlapTest, RendersOnlySpritesThatOverlapTheScreenButAdvancesAll) {
    const TOverlapCase& c = GetParam();
    TJournal journal;
    TSpriteEngine engine;
    TProbe* probe = engine.Create<TProbe>(journal, "p");
    probe->X = c.X;
    probe->Y = c.Y;
    probe->Width = c.Width;
    probe->Height = c.Height;
    TBackBuffer buffer;
    engine.AdvanceAll(1);
    engine.RenderAll(buffer);
    EXPECT_EQ(journal.Advanced, TNames{"p"});
    EXPECT_EQ(journal.Rendered.size(), c.Rendered ? 1u : 0u);
}

const TOverlapCase OverlapCases[] = {
    {"WhollyLeftTouchingTheEdge", -10, 100, 10, 10, false},
    {"OneColumnIn", -10, 100, 11, 10, true},
    {"WhollyAboveTouchingTheEdge", 100, -10, 10, 10, false},
    {"OneRowIn", 100, -10, 10, 11, true},
    {"RightOfTheScreen", 1024, 100, 10, 10, false},
    {"InTheLastColumn", 1023, 100, 10, 10, true},
    {"BelowTheScreen", 100, 768, 10, 10, false},
    {"InTheLastRow", 100, 767, 10, 10, true},
    {"FarAway", -5000, 9000, 32, 32, false},
    {"LargerThanTheScreen", -100, -100, 2000, 2000, true},
    // trunc, not floor: -0.9 counts as 0, so the sprite covers column 0.
    {"NegativeFractionTruncatesTowardZero", -0.9, 100, 1, 10, true},
    {"FractionBelowTheLastRow", 100, 767.9, 10, 10, true},
    {"FractionJustLeft", -10.5, 100, 10, 10, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, SpriteOverlapTest, ::testing::ValuesIn(OverlapCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(SpriteEngineTest, InvisibleSpritesAndANotReadySurfaceDrawNothing) {
    TJournal journal;
    TSpriteEngine engine;
    engine.Create<TProbe>(journal, "a");
    TProbe* hidden = engine.Create<TProbe>(journal, "hidden");
    // A hidden sprite is left out of drawing alone; the last check shows it is still advanced.
    hidden->Visible = false;
    TBackBuffer buffer;

    engine.RenderAll(buffer);
    EXPECT_EQ(journal.Rendered, TNames{"a"});

    journal.Rendered.clear();
    // With the surface not ready RenderAll calls no sprite, but AdvanceAll goes on as usual.
    engine.SurfaceReady = false;
    engine.AdvanceAll(1);
    engine.RenderAll(buffer);
    EXPECT_TRUE(journal.Rendered.empty());
    EXPECT_EQ(journal.Advanced, (TNames{"a", "hidden"}));
}

// ---------------------------------------------------------------------------------------------
// Image sprites

struct TImageBoundsCase {
    double X;
    double Y;
    TRect Expected;
};

// The position is truncated first and the size added after. For X -2.7 the right edge is -2 + 32 =
// 30; truncating the sum 29.3 would give 29 and make the sprite a pixel narrower.
TEST(ImageSpriteTest, BoundsTruncateTowardZero) {
    const TImageBoundsCase cases[] = {
        {0, 0, {0, 0, 32, 32}},
        {10.99, 20.5, {10, 20, 42, 52}},
        {-2.7, -0.5, {-2, 0, 30, 32}},
        {-33.2, 700.1, {-33, 700, -1, 732}},
    };
    for (const TImageBoundsCase& c : cases) {
        // The sprite is made without an engine, since its bounds come from its own fields.
        TImageSprite sprite;
        sprite.X = c.X;
        sprite.Y = c.Y;
        sprite.Width = 32;
        sprite.Height = 32;
        const TRect r = sprite.GetBounds();
        EXPECT_EQ(r.Left, c.Expected.Left) << "X " << c.X;
        EXPECT_EQ(r.Top, c.Expected.Top) << "Y " << c.Y;
        EXPECT_EQ(r.Right, c.Expected.Right) << "X " << c.X;
        EXPECT_EQ(r.Bottom, c.Expected.Bottom) << "Y " << c.Y;
    }
}

struct TImageRenderCase {
    const char* Title;
    int SpriteWidth;
    int SpriteHeight;
    int PictureWidth;
    int PictureHeight;
    double X;
    double Y;
    int DrawnLeft;
    int DrawnTop;
};

void PrintTo(const TImageRenderCase& c, std::ostream* os) {
    *os << c.Title;
}

class ImageSpriteRenderTest : public ::testing::TestWithParam<TImageRenderCase> {};

// The picture's corner is the truncated position plus half the difference in size. In the palette
// slot, 42 - 34 = 8 puts it 4 lower, at 656 + 4 = 660; with a larger picture, (30 - 34) / 2 = -2
// moves it from 100 out to 98.
TEST_P(ImageSpriteRenderTest, DrawsThePictureCentredInTheSprite) {
    const TImageRenderCase& c = GetParam();
    const TPicture picture = PatternPicture(c.PictureWidth, c.PictureHeight);
    TSpriteEngine engine;
    TImageSprite* sprite = engine.Create<TImageSprite>();
    // The sprite gets the address of a local picture, so the picture is declared before the engine
    // and outlives it.
    sprite->Image = &picture;
    sprite->X = c.X;
    sprite->Y = c.Y;
    sprite->Width = c.SpriteWidth;
    sprite->Height = c.SpriteHeight;
    TBackBuffer buffer;
    engine.RenderAll(buffer);
    EXPECT_TRUE(PictureDrawnOnceAt(buffer, picture, c.DrawnLeft, c.DrawnTop));
}

const TImageRenderCase ImageRenderCases[] = {
    {"PictureOfTheSpritesSize", 32, 32, 32, 32, 10.9, 20.2, 10, 20},
    {"SmallIconInAPaletteSlotDrawnFourPixelsLower", 34, 42, 34, 34, 224, 656, 224, 660},
    {"NegativeFractionTruncatesTowardZero", 32, 32, 32, 32, -0.5, -3.7, 0, -3},
    {"SmallerPictureCentredBothWays", 40, 38, 34, 34, 0, 0, 3, 2},
    {"LargerPictureSticksOutEvenly", 30, 30, 34, 34, 100, 100, 98, 98},
    // (33 - 34) div 2 is 0 when it truncates toward zero, -1 if it were
    // floored.
    {"OddShrinkTruncatesTowardZero", 33, 33, 34, 34, 100, 100, 100, 100},
    {"ClippedAtTheBottomRight", 32, 32, 32, 32, 1000, 750, 1000, 750},
};
INSTANTIATE_TEST_SUITE_P(Cases, ImageSpriteRenderTest, ::testing::ValuesIn(ImageRenderCases),
                         [](const auto& info) { return std::string(info.param.Title); });

TEST(ImageSpriteTest, WithoutAPictureDrawsNothing) {
    TSpriteEngine engine;
    TImageSprite* sprite = engine.Create<TImageSprite>();
    // The size puts the sprite on the screen, so RenderAll has no other reason to skip it and the
    // empty buffer comes from the missing picture.
    sprite->Width = 32;
    sprite->Height = 32;
    TBackBuffer buffer;
    engine.RenderAll(buffer);
    EXPECT_TRUE(AllBlack(buffer));
}

// ---------------------------------------------------------------------------------------------
// Background sprites

struct TMapSizeCase {
    int Columns;
    int Rows;
    int ExpectedColumns;
    int ExpectedRows;
};

TEST(BackgroundSpriteTest, SetMapSizeOfZeroOrLessGivesAnEmptyMapThatDrawsNothing) {
    const TPicture picture = PatternPicture(10, 18);
    // One side of zero or less empties both: -1 x 3 becomes 0 x 0, not 0 x 3. The last two cases
    // show that a real size is kept and drawn.
    const TMapSizeCase cases[] = {
        {0, 5, 0, 0}, {5, 0, 0, 0}, {-1, 3, 0, 0}, {3, -7, 0, 0}, {1, 1, 1, 1}, {3, 2, 3, 2},
    };
    for (const TMapSizeCase& c : cases) {
        for (bool tile : {false, true}) {
            TSpriteEngine engine;
            TBackgroundSprite* sprite = engine.Create<TBackgroundSprite>();
            // Starting from a 7 x 7 map shows that the next call replaces the old size; a refused
            // call would leave 7 behind.
            sprite->SetMapSize(7, 7);
            sprite->SetMapSize(c.Columns, c.Rows);
            sprite->Image = &picture;
            sprite->Tile = tile;
            EXPECT_EQ(sprite->MapWidth(), c.ExpectedColumns) << c.Columns << " x " << c.Rows;
            EXPECT_EQ(sprite->MapHeight(), c.ExpectedRows) << c.Columns << " x " << c.Rows;
            TBackBuffer buffer;
            engine.RenderAll(buffer);
            // Works in both directions: an empty map must leave the buffer black, tiled or not,
            // and any other map must draw something.
            EXPECT_EQ(AllBlack(buffer), c.ExpectedColumns == 0)
                << c.Columns << " x " << c.Rows << (tile ? " tiled" : " once");
        }
    }
}

struct TTileCase {
    const char* Title;
    double X;
    double Y;
};

void PrintTo(const TTileCase& c, std::ostream* os) {
    *os << c.Title;
}

class TiledBackgroundTest : public ::testing::TestWithParam<TTileCase> {};

// With Tile on, the position only shifts the pattern: a single cell still covers the screen and
// the bounds are the screen's, whatever X and Y are.
TEST_P(TiledBackgroundTest, CoversTheWholeScreenOnAGridThroughItsPosition) {
    const TTileCase& c = GetParam();
    const TPicture picture = PatternPicture(10, 18);
    TSpriteEngine engine;
    TBackgroundSprite* sprite = engine.Create<TBackgroundSprite>();
    sprite->SetMapSize(1, 1);
    sprite->Tile = true;
    sprite->Image = &picture;
    sprite->X = c.X;
    sprite->Y = c.Y;

    const TRect bounds = sprite->GetBounds();
    EXPECT_EQ(bounds.Left, 0);
    EXPECT_EQ(bounds.Top, 0);
    EXPECT_EQ(bounds.Right, ScreenWidth);
    EXPECT_EQ(bounds.Bottom, ScreenHeight);

    TBackBuffer buffer;
    engine.RenderAll(buffer);
    // The grid starts at the truncated position, so X -3.5 gives the origin -3 and screen column 0
    // shows picture column 3.
    const long long originX = static_cast<long long>(std::trunc(c.X));
    const long long originY = static_cast<long long>(std::trunc(c.Y));
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            // The remainder in C++ takes the sign of the dividend, so 10 is added before a second
            // remainder. At x 0 with the origin 3, -3 % 10 is -3, which becomes column 7.
            const int px = static_cast<int>(((x - originX) % 10 + 10) % 10);
            const int py = static_cast<int>(((y - originY) % 18 + 18) % 18);
            // Stops at the first wrong pixel, since a shifted grid would otherwise report nearly
            // the whole screen.
            ASSERT_EQ(buffer.At(x, y), picture.Pixel(px, py)) << "at (" << x << ", " << y << ")";
        }
    }
}

// The far positions check that the offset into the pattern stays exact when the position is many
// thousands of pictures away from the screen. The position (3, 13) is the one the scene's backdrop
// has after its first tick.
const TTileCase TileCases[] = {
    {"AtTheOrigin", 0, 0},
    {"AfterTheFirstDrift", 3, 13},
    {"NegativeWholeNumbers", -7, -20},
    {"NegativeFractionsTruncateTowardZero", -3.5, -0.5},
    {"PositiveFractions", 12.9, 17.99},
    {"FarAway", 123456.7, -98765.2},
    {"NearTheLimitsOfAnInteger", 2000000001.0, -2000000003.0},
};
INSTANTIATE_TEST_SUITE_P(Cases, TiledBackgroundTest, ::testing::ValuesIn(TileCases),
                         [](const auto& info) { return std::string(info.param.Title); });

// Without Tile the position places the picture itself, and the bounds follow it with the size of
// one 10 x 18 cell. The last case hangs over the right and bottom edges, where the bounds keep
// their full size and only the drawing is cut.
TEST(BackgroundSpriteTest, UntiledDrawsItsPictureOnceAtItsPosition) {
    struct TCase {
        double X;
        double Y;
        int Left;
        int Top;
    };
    const TCase cases[] = {
        {0, 640, 0, 640},
        {100.7, 200.2, 100, 200},
        {-5.5, -7, -5, -7},
        {1020, 760, 1020, 760},
    };
    const TPicture picture = PatternPicture(10, 18);
    for (const TCase& c : cases) {
        TSpriteEngine engine;
        TBackgroundSprite* sprite = engine.Create<TBackgroundSprite>();
        sprite->SetMapSize(1, 1);
        sprite->Image = &picture;
        sprite->X = c.X;
        sprite->Y = c.Y;
        const TRect bounds = sprite->GetBounds();
        EXPECT_EQ(bounds.Left, c.Left);
        EXPECT_EQ(bounds.Top, c.Top);
        EXPECT_EQ(bounds.Right, c.Left + 10);
        EXPECT_EQ(bounds.Bottom, c.Top + 18);
        TBackBuffer buffer;
        engine.RenderAll(buffer);
        EXPECT_TRUE(PictureDrawnOnceAt(buffer, picture, c.Left, c.Top));
    }
}

TEST(BackgroundSpriteTest, EachCellDrawsTheFrameItsChipNames) {
    // The pictures have frame 0 only, so a cell naming frame 1 stays empty.
    const TPicture picture = PatternPicture(10, 18);
    TSpriteEngine engine;
    TBackgroundSprite* sprite = engine.Create<TBackgroundSprite>();
    sprite->SetMapSize(2, 1);
    // Chip gives access to the cell itself, so assigning to it changes the map. Cell (0, 0) is
    // left as SetMapSize made it and draws frame 0.
    sprite->Chip(1, 0) = 1;
    sprite->Image = &picture;
    sprite->X = 50;
    sprite->Y = 60;
    const TRect bounds = sprite->GetBounds();
    // The bounds count both cells, 2 * 10 = 20, although the second draws nothing.
    EXPECT_EQ(bounds.Right - bounds.Left, 20);
    EXPECT_EQ(bounds.Bottom - bounds.Top, 18);
    TBackBuffer buffer;
    engine.RenderAll(buffer);
    EXPECT_TRUE(PictureDrawnOnceAt(buffer, picture, 50, 60));
}

// ---------------------------------------------------------------------------------------------
// The drifting backdrop of the scene

TEST(BackTest, EveryBackOfTheSceneMovesTheBackdropOnePixelEachTick) {
    TEditorHarness editor;
    TForm1& form = editor.F();
    EXPECT_EQ(form.Backdrop->X, 0);
    EXPECT_EQ(form.Backdrop->Y, 16);

    editor.Tick();
    EXPECT_EQ(form.Backdrop->X, 3);
    EXPECT_EQ(form.Backdrop->Y, 13);

    editor.Tick(9);
    EXPECT_EQ(form.Backdrop->X, 30);
    EXPECT_EQ(form.Backdrop->Y, -14);
    EXPECT_EQ(form.RulerBack->X, 0);
    EXPECT_EQ(form.RulerBack->Y, 0);
    EXPECT_EQ(form.PanelBack->X, 0);
    EXPECT_EQ(form.PanelBack->Y, 640);
}

} // namespace
} // namespace mapedit::testing
