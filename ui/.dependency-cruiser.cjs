// The import rules of the front end: no circle anywhere, every import points
// down the layers below, and no feature folder reaches into another one.
//
// The layers, lowest first. A module may import from its own layer and the
// ones below it. A folder named here holds everything under it but the
// deeper folders named on their own (charts/viewer inside charts).
const LAYERS = [
  ["bridge", ["api"]],
  ["base", ["kit", "prefs", "theme", "errors"]],
  // The domain cores: what the screens know of the tree, with no screen of their own.
  ["core", ["records", "persons", "geo", "reports", "pdf", "books", "charts", "exporting", "treeFiles"]],
  // Screen pieces more than one feature shows: the record panels and editors,
  // the citation dialogs, the person filters, the research task list, the map,
  // the chart viewer, the PDF preview and the dialogs several workspaces open.
  [
    "parts",
    ["panels", "editors", "notes", "map", "portraits", "citations", "filters", "tasks", "dialogs", "charts/viewer", "pdf/preview"],
  ],
  [
    "feature",
    [
      "export",
      "media",
      "migration",
      "options",
      "people",
      "places",
      "plan",
      "problems",
      "prompts",
      "publish",
      "relationships",
      "sources",
      "tools",
    ],
  ],
  ["shell", ["shell", "chrome", "menus", "palette", "main.tsx"]],
];

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
const folderPattern = (folders) => `^src/(${folders.map(escape).join("|")})(/|$)`;
const layerFolders = (from, to) => LAYERS.slice(from, to).flatMap(([, folders]) => folders);
const ALL_FOLDERS = layerFolders(0);
const modulesOf = (folders) => {
  const inside = ALL_FOLDERS.filter((other) => !folders.includes(other) && folders.some((folder) => other.startsWith(`${folder}/`)));
  return inside.length ? { path: folderPattern(folders), pathNot: folderPattern(inside) } : { path: folderPattern(folders) };
};
const FEATURES = LAYERS.find(([name]) => name === "feature")[1];

module.exports = {
  forbidden: [
    {
      name: "no-circular",
      comment: "A circle of imports makes every module in it depend on every other.",
      severity: "error",
      from: { path: "^src/" },
      to: { circular: true },
    },
    ...LAYERS.slice(0, -1).map(([name, folders], index) => ({
      name: `no-import-up-from-${name}`,
      comment: `The ${name} layer imports only from itself and the layers below it.`,
      severity: "error",
      from: modulesOf(folders),
      to: modulesOf(layerFolders(index + 1)),
    })),
    {
      name: "no-feature-to-feature",
      comment: "What two features share belongs in a layer below them.",
      severity: "error",
      // Longest first, so that a feature inside another is a feature of its own.
      from: { path: `^src/(${[...FEATURES].sort((a, b) => b.length - a.length).map(escape).join("|")})/` },
      to: { path: folderPattern(FEATURES), pathNot: "^src/$1/" },
    },
    {
      name: "folder-in-layer-table",
      comment: "Every folder of src has its place in the layer table above.",
      severity: "error",
      from: { path: "^src/", pathNot: folderPattern(ALL_FOLDERS) },
      to: {},
    },
  ],
  options: {
    includeOnly: "^src/",
    // Type-only imports count: they tie the folders together as much as any.
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    enhancedResolveOptions: { extensions: [".ts", ".tsx", ".js"] },
  },
};
