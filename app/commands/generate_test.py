#!/usr/bin/env python3
"""The manifest's checks: each kind of malformed entry is refused with a text
naming the command, and a sound manifest passes."""

import copy
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import generate  # noqa: E402


def entry(**changes):
    command = {"name": "list_tags", "kind": "sync", "area": "tags", "args": [{"key": "id", "type": "i64"}],
               "inject": ["state"], "result": "[Tag]", "built": False}
    command.update(changes)
    return command


class ManifestChecks(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        os.makedirs(os.path.join(root, "bodies", "tags"))
        os.makedirs(os.path.join(root, "include", "qvl", "store"))
        open(os.path.join(root, "bodies", "tags", "tag_commands.hpp"), "w").close()
        open(os.path.join(root, "include", "qvl", "store", "target_json.hpp"), "w").close()
        self.roots = {"bodies": os.path.join(root, "bodies"), "includes": [os.path.join(root, "include")]}
        self.types = {"LinkTarget": {"cpp": "qvl::store::LinkTarget", "header": "qvl/store/target_json.hpp"}}

    def tearDown(self):
        self.folder.cleanup()

    def faults(self, commands, types=None):
        manifest = {"commands": commands, "types": self.types if types is None else types}
        return generate.validate(copy.deepcopy(manifest), self.roots)

    def test_a_sound_manifest_passes(self):
        built = entry(name="tags_for", built=True, header="tags/tag_commands.hpp",
                      args=[{"key": "target", "type": "LinkTarget"}, {"key": "limit", "type": "i64",
                                                                     "presence": "optional"}],
                      events=["tree-changed"], announced_by="handler")
        reading = entry(name="tag_count", reads_only=True)
        inline_reading = entry(name="tag_search", kind="inline", reads_only=True)
        self.assertEqual(self.faults([entry(), reading, inline_reading, built]), [])

    def test_malformed_entries_are_refused(self):
        cases = [
            ("missing member", [{"name": "list_tags", "kind": "sync"}], "missing"),
            ("unknown member", [entry(needs_tree=True)], "unknown members"),
            ("short name", [entry(name="tag")], "4 to 27 bytes"),
            ("name with capitals", [entry(name="List_tags")], "snake_case"),
            ("unknown kind", [entry(kind="later")], "kind is one of"),
            ("unknown argument type", [entry(args=[{"key": "id", "type": "int"}])], "unknown type int"),
            ("unknown presence", [entry(args=[{"key": "id", "type": "i64", "presence": "maybe"}])], "presence"),
            ("key given twice", [entry(args=[{"key": "id", "type": "i64"}, {"key": "id", "type": "string"}])],
             "given twice"),
            ("unknown injected value", [entry(inject=["state", "tree"])], "inject"),
            ("events without announcer", [entry(events=["tree-changed"])], "who announces"),
            ("handler announcing an unknown event", [entry(events=["menu-command"], announced_by="handler")],
             "cannot announce"),
            ("unsorted", [entry(name="tags_for"), entry(name="list_tags")], "sorted"),
            ("twice", [entry(), entry()], "given twice"),
            ("reads_only false", [entry(reads_only=False)], "reads_only"),
            ("reads_only on an asynchronous command", [entry(kind="async", reads_only=True)], "reads_only"),
            ("reads_only with events", [entry(reads_only=True, events=["tree-changed"], announced_by="body")],
             "reads_only"),
            ("built without header", [entry(built=True)], "names the header"),
            ("header that does not exist", [entry(built=True, header="tags/other_commands.hpp")], "does not exist"),
            ("header outside the area", [entry(built=True, header="people/tag_commands.hpp")], "area"),
            ("built with a record that has no row",
             [entry(built=True, header="tags/tag_commands.hpp", args=[{"key": "t", "type": "[Place]"}])],
             "record Place has no row"),
        ]
        for label, commands, text in cases:
            with self.subTest(label):
                faults = self.faults(commands)
                self.assertTrue(any(text in f for f in faults), faults)

    def test_type_rows_are_checked(self):
        faults = self.faults([entry()], {"LinkTarget": {"cpp": "qvl::store::LinkTarget", "header": "nowhere.hpp"}})
        self.assertTrue(any("nowhere.hpp does not exist" in f for f in faults), faults)
        faults = self.faults([entry()], {"LinkTarget": {"cpp": "qvl::store::LinkTarget"}})
        self.assertTrue(any("a row is" in f for f in faults), faults)
        row = {"cpp": "qvl::store::LinkTarget", "header": "qvl/store/target_json.hpp"}
        faults = self.faults([entry()], {"Place": row, "LinkTarget": row})
        self.assertTrue(any("types are sorted" in f for f in faults), faults)

    def test_the_real_manifest_is_sound(self):
        here = os.path.dirname(os.path.abspath(__file__))
        self.assertEqual(generate.main(["--check"]), 0, "see the texts above")
        manifest, _ = generate.load(os.path.join(here, "manifest.json"))
        self.assertEqual(len(manifest["commands"]), 232)


class Output(unittest.TestCase):
    def test_handler_reads_in_order_and_passes_injected_values(self):
        command = entry(name="tags_for", built=True, header="tags/tag_commands.hpp",
                        args=[{"key": "target", "type": "[LinkTarget]"}, {"key": "private", "type": "bool",
                                                                         "presence": "optional"}],
                        inject=["state", "window", "app"])
        code = generate.handler_body(command, {"LinkTarget": {"cpp": "qvl::store::LinkTarget", "header": "x.hpp"}})
        self.assertLess(code.index('"target"'), code.index('"private"'))
        self.assertIn('handler::required<std::vector<qvl::store::LinkTarget>>("tags_for", "target"', code)
        self.assertIn('handler::optional<bool>("tags_for", "private"', code)
        self.assertIn("tags_for(std::move(*a_target), std::move(*a_private), app.state, window, app)", code)

    def test_every_handler_reads_its_body_and_checks_paths(self):
        undo = generate.handler_body(entry(name="undo", built=True, header="history/history_commands.hpp", args=[]), {})
        self.assertIn("handler::Arguments::read(call.arguments, std::nullopt)", undo)
        self.assertIn("if (!arguments) return handler::reject(call, std::move(arguments.error()));", undo)
        opened = generate.handler_body(entry(name="open_tree", built=True, header="shell/tree_commands.hpp",
                                             args=[{"key": "path", "type": "path"},
                                                   {"key": "folder", "type": "path", "presence": "optional"}]), {})
        self.assertIn('handler::required_path("open_tree", "path", *arguments)', opened)
        self.assertIn('handler::optional_path("open_tree", "folder", *arguments)', opened)

    def test_client_functions(self):
        manifest = {"commands": [entry(args=[{"key": "id", "type": "i64"}, {"key": "name", "type": "string",
                                                                            "presence": "optional"}],
                                       result="bool"),
                                 entry(name="undo", args=[], result="string or null")]}
        client = generate.ts_client(manifest, "manifest.json")
        self.assertIn("export function listTags(args: { id: number; name?: string | null }): Promise<boolean>",
                      client)
        self.assertIn('return invoke("undo", {}) as Promise<unknown>;', client)


if __name__ == "__main__":
    unittest.main()
