#!/usr/bin/env python3
"""scripts/check-layers on tiny trees built in a temporary folder."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-layers")


class Tree:
    """A temporary tree of sources, each given by its path and what it includes."""

    def __init__(self, files):
        self.root = tempfile.mkdtemp(prefix="check_layers_")
        for path, includes in files.items():
            self.write(path, includes)

    def write(self, path, includes=()):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write("#pragma once\n#include <vector>\n")
            f.writelines(f'#include "{target}"\n' for target in includes)

    def check(self):
        run = subprocess.run([sys.executable, SCRIPT, self.root], capture_output=True,
                             text=True)
        return run.returncode, run.stderr

    def remove(self):
        shutil.rmtree(self.root)


# A tree that keeps every rule: each rank including those below it, modules
# including their own header, a diamond of modules (two ways, no cycle), both
# programs over the renderer, the interface's folders each over those it
# needs (panel and pointer side by side on one rank), and the tests including
# anything.
CLEAN = {
    "tqdata/src/flex.hpp": [],
    "tqdata/src/flex.cpp": ["tqdata/src/flex.hpp"],
    "tqengine/src/world/world.hpp": ["tqdata/src/flex.hpp"],
    "tqengine/src/world/moves.hpp": ["tqengine/src/world/world.hpp"],
    "tqengine/src/world/search.hpp": ["tqengine/src/world/world.hpp"],
    "tqengine/src/world/load.cpp": ["tqengine/src/world/moves.hpp",
                                    "tqengine/src/world/search.hpp"],
    "tqengine/src/usecode/vm.hpp": ["tqengine/src/world/world.hpp"],
    "tqengine/src/game/game.hpp": ["tqengine/src/usecode/vm.hpp"],
    "tqengine/src/travel/travel.cpp": ["tqengine/src/game/game.hpp"],
    "tqengine/src/combat/roster.cpp": ["tqengine/src/travel/travel.hpp"],
    "tqengine/src/run/tick.cpp": ["tqengine/src/combat/roster.hpp"],
    "tqrender/src/paint.cpp": ["tqengine/src/run/tick.hpp"],
    "tqtool/src/main.cpp": ["tqrender/src/paint.hpp"],
    "tqview/src/platform/gpu.cpp": ["tqrender/src/paint.hpp"],
    "tqview/src/ui/records/menu.hpp": ["tqview/src/platform/gpu.hpp"],
    "tqview/src/ui/app.hpp": ["tqview/src/ui/records/menu.hpp"],
    "tqview/src/ui/windows/gumps.cpp": ["tqview/src/ui/app.hpp"],
    "tqview/src/ui/text/text_place.cpp": ["tqview/src/ui/windows/gumps.hpp"],
    "tqview/src/ui/view/view_reset.cpp": ["tqview/src/ui/text/text_place.hpp"],
    "tqview/src/ui/menus/menu.cpp": ["tqview/src/ui/text/text_place.hpp"],
    "tqview/src/ui/screens/modal.cpp": ["tqview/src/ui/view/view_reset.hpp",
                                        "tqview/src/ui/menus/menu.hpp"],
    "tqview/src/ui/panel/book.cpp": ["tqview/src/ui/screens/modal.hpp"],
    "tqview/src/ui/pointer/drag.cpp": ["tqview/src/ui/screens/modal.hpp"],
    "tqview/src/ui/input/controls.cpp": ["tqview/src/ui/panel/book.hpp",
                                         "tqview/src/ui/pointer/drag.hpp"],
    "tqview/src/app/startup.cpp": ["tqview/src/ui/input/controls.hpp"],
    "tests/tqview/startup_test.cpp": ["tqview/src/app/startup.hpp", "tqtool/src/main.hpp"],
    # Generated files of a build folder are no part of the tree.
    "build/tqview/shader_source.cpp": ["tqview/src/app/startup.hpp"],
}


class CheckLayers(unittest.TestCase):
    def check(self, extra):
        tree = Tree({**CLEAN, **extra})
        self.addCleanup(tree.remove)
        return tree.check()

    def test_clean_tree_passes(self):
        code, err = self.check({})
        self.assertEqual((code, err), (0, ""))

    def test_cycle_of_three_modules_in_one_folder_is_named_once_in_order(self):
        code, err = self.check({
            "tqengine/src/usecode/talk.cpp": ["tqengine/src/usecode/calls.hpp"],
            "tqengine/src/usecode/calls.cpp": ["tqengine/src/usecode/table.hpp"],
            "tqengine/src/usecode/table.hpp": ["tqengine/src/usecode/talk.hpp"],
        })
        self.assertEqual(code, 1)
        cycle = ("modules tqengine/src/usecode/calls -> tqengine/src/usecode/table -> "
                 "tqengine/src/usecode/talk -> tqengine/src/usecode/calls include each other "
                 'in a cycle: tqengine/src/usecode/calls.cpp includes '
                 '"tqengine/src/usecode/table.hpp", tqengine/src/usecode/table.hpp includes '
                 '"tqengine/src/usecode/talk.hpp", tqengine/src/usecode/talk.cpp includes '
                 '"tqengine/src/usecode/calls.hpp"')
        self.assertIn(cycle, err)
        self.assertEqual(err.count("in a cycle"), 1, err)

    def test_cycle_of_three_folders_is_rejected(self):
        code, err = self.check({
            "tqengine/src/combat/roster.cpp": ["tqengine/src/travel/travel.hpp"],
            "tqengine/src/travel/travel.cpp": ["tqengine/src/persist/cache.hpp"],
            "tqengine/src/persist/cache.cpp": ["tqengine/src/combat/roster.hpp"],
        })
        self.assertEqual(code, 1)
        self.assertIn("folders tqengine/src/combat -> tqengine/src/travel -> "
                      "tqengine/src/persist -> tqengine/src/combat include each other in a "
                      "cycle", err)
        self.assertEqual(err.count("in a cycle"), 1, err)

    def test_two_cycles_through_one_pair_are_both_named(self):
        code, err = self.check({
            "tqdata/src/a.cpp": ["tqdata/src/b.hpp"],
            "tqdata/src/b.cpp": ["tqdata/src/a.hpp", "tqdata/src/c.hpp"],
            "tqdata/src/c.cpp": ["tqdata/src/a.hpp"],
        })
        self.assertEqual(code, 1)
        self.assertIn("modules tqdata/src/a -> tqdata/src/b -> tqdata/src/a include", err)
        self.assertIn("modules tqdata/src/a -> tqdata/src/b -> tqdata/src/c -> tqdata/src/a "
                      "include", err)
        self.assertEqual(err.count("in a cycle"), 2, err)

    def test_upward_include_is_rejected(self):
        code, err = self.check({"tqengine/src/world/load.cpp": ["tqengine/src/game/game.hpp"]})
        self.assertEqual(code, 1)
        self.assertIn('tqengine/src/world/load.cpp: #include "tqengine/src/game/game.hpp" goes '
                      "up from tqengine/src/world to tqengine/src/game", err)

    def test_run_folder_sits_above_the_systems_and_the_game(self):
        for path in ("tqengine/src/travel/travel.cpp", "tqengine/src/game/game.cpp"):
            with self.subTest(path=path):
                code, err = self.check({path: ["tqengine/src/run/tick.hpp"]})
                self.assertEqual(code, 1)
                below = os.path.dirname(path) if "/game/" in path else "tqengine/src"
                self.assertIn(f'{path}: #include "tqengine/src/run/tick.hpp" goes up from '
                              f"{below} to tqengine/src/run", err)

    def test_interface_folders_are_ranked(self):
        # Each folder of the interface, the App's own included, and the rank
        # just above it.
        steps = [("tqview/src/ui/app.hpp", "tqview/src/ui/windows/gumps.hpp"),
                 ("tqview/src/ui/records/menu.hpp", "tqview/src/ui/windows/gumps.hpp"),
                 ("tqview/src/ui/windows/gumps.cpp", "tqview/src/ui/text/text_place.hpp"),
                 ("tqview/src/ui/text/text_place.cpp", "tqview/src/ui/view/view_reset.hpp"),
                 ("tqview/src/ui/view/view_reset.cpp", "tqview/src/ui/menus/menu.hpp"),
                 ("tqview/src/ui/menus/menu.cpp", "tqview/src/ui/screens/modal.hpp"),
                 ("tqview/src/ui/screens/modal.cpp", "tqview/src/ui/panel/book.hpp"),
                 ("tqview/src/ui/screens/modal.cpp", "tqview/src/ui/pointer/drag.hpp"),
                 ("tqview/src/ui/panel/book.cpp", "tqview/src/ui/input/controls.hpp"),
                 ("tqview/src/ui/pointer/drag.cpp", "tqview/src/ui/input/controls.hpp"),
                 ("tqview/src/ui/input/controls.cpp", "tqview/src/app/startup.hpp")]
        for path, target in steps:
            with self.subTest(path=path, target=target):
                code, err = self.check({path: [target]})
                self.assertEqual(code, 1)
                # The records take the rank of the App's folder.
                below = os.path.dirname(path).removesuffix("/records")
                self.assertIn(f'{path}: #include "{target}" goes up from {below} to '
                              f"{os.path.dirname(target)}", err)

    def test_interface_folders_of_one_rank_may_not_include_each_other_both_ways(self):
        code, err = self.check({
            "tqview/src/ui/panel/book.cpp": ["tqview/src/ui/pointer/drag.hpp"],
            "tqview/src/ui/pointer/drop.cpp": ["tqview/src/ui/panel/book.hpp"],
        })
        self.assertEqual(code, 1)
        self.assertIn("folders tqview/src/ui/panel -> tqview/src/ui/pointer -> "
                      "tqview/src/ui/panel include each other in a cycle", err)

    def test_tool_and_player_including_each_other_are_rejected(self):
        for path, target in (("tqtool/src/main.cpp", "tqview/src/platform/gpu.hpp"),
                             ("tqview/src/app/startup.cpp", "tqtool/src/main.hpp")):
            with self.subTest(path=path):
                code, err = self.check({path: [target]})
                self.assertEqual(code, 1)
                self.assertIn(f'{path}: #include "{target}": ', err)
                self.assertIn("never include each other", err)

    def test_file_in_a_folder_without_rank_is_reported(self):
        code, err = self.check({"tqextra/src/thing.cpp": []})
        self.assertEqual(code, 1)
        self.assertIn("tqextra/src/thing.cpp: its folder has no layer", err)

    @unittest.skipIf(shutil.which("git") is None, "git is not installed")
    def test_git_tree_checks_untracked_files_but_not_ignored_ones(self):
        tree = Tree(CLEAN)
        self.addCleanup(tree.remove)
        subprocess.run(["git", "init", "-q", tree.root], check=True)
        with open(os.path.join(tree.root, ".gitignore"), "w", encoding="utf-8") as f:
            f.write("build/\nscratch/\n")
        tree.write("scratch/notes.cpp")
        self.assertEqual(tree.check(), (0, ""))
        tree.write("tqextra/thing.cpp")
        code, err = tree.check()
        self.assertEqual(code, 1)
        self.assertIn("tqextra/thing.cpp: its folder has no layer", err)


if __name__ == "__main__":
    unittest.main()
