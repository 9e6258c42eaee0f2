// A model program that includes the map drawing and calls it. It must not link against the
// model alone: the build of this file is expected to fail (see tests/CMakeLists.txt).
#include "draw/picture_list.h"
#include "map/map_files.h"

int main() {
    const mapedit::TPictureList list("upward");
    return list.TryFind("Кирпич") != nullptr ? 1 : 0;
}
