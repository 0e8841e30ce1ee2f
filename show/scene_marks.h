// show/scene_marks.h — the main routines mark where each scene starts and ends on the machine, so
// statistics, scene lists and recordings know the show's order without knowing the scenes.
#pragma once

#include <utility>

#include "show/program.h"

namespace show {

// Runs one scene between its start and end marks.
template <class Scene>
void markedScene(int part, int number, const char* name, Scene&& scene) {
    machine().beginScene(part, number, name);
    std::forward<Scene>(scene)();
    machine().endScene();
}

}  // namespace show
