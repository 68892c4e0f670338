"""The include-graph check of src/ (tools/check_layers.py): cycles between
the folders of one layer are found, each once."""
import unittest

import check_layers


class SameLayerCycles(unittest.TestCase):
    def test_finds_each_cycle_once_from_its_smallest_folder(self):
        edges = {
            "plot": {"importer"},
            "importer": {"plot", "json"},
            "json": {"svg"},
            "svg": {"json"},
            "cli": {"plot"},
        }
        self.assertEqual(
            check_layers.same_layer_cycles(edges),
            [["importer", "plot", "importer"], ["json", "svg", "json"]],
        )

    def test_a_chain_without_a_way_back_is_no_cycle(self):
        self.assertEqual(
            check_layers.same_layer_cycles({"a": {"b"}, "b": {"c"}, "c": set()}), []
        )

    def test_a_longer_cycle_names_every_folder_on_it(self):
        cycles = check_layers.same_layer_cycles({"a": {"b"}, "b": {"c"}, "c": {"a"}})
        self.assertEqual(cycles, [["a", "b", "c", "a"]])


if __name__ == "__main__":
    unittest.main()
