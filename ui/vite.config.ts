// The front end's build and its unit tests. The C++ build runs `npm run
// build` with `--outDir` into its own build tree and embeds what it writes.
import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

const UNIT = {
  environment: "jsdom",
  include: ["tests/unit/**/*.test.{ts,tsx}"],
  setupFiles: ["tests/unit/setup.ts"],
};

const ISOLATED = [
  "tests/unit/api/bridge.test.ts",
  "tests/unit/chrome/CommandPalette.test.tsx",
  "tests/unit/shell/treeSwitch.test.tsx",
  // Stands in for the PDF modules, which the shared page must keep real.
  "tests/unit/publish/ReportViewer.test.tsx",
  // Stands in for the Plan page, which the shared page must keep real.
  "tests/unit/shell/workspaceShownAgain.test.tsx",
  // Its rating menu and unlink button met state earlier files left in a
  // shared page (seen only in the whole run, never in the file alone).
  "tests/unit/sources/classicSources.test.tsx",
];

// The full Noto Serif faces every PDF embeds come from the system's
// fonts-noto-core package (scripts/setup installs it).
const NOTO_FONTS = "/usr/share/fonts/truetype/noto";

export default defineConfig({
  plugins: [react()],
  base: "/",
  resolve: { alias: { "@noto-fonts": NOTO_FONTS } },
  server: { fs: { allow: [".", NOTO_FONTS] } },
  // The PDF layout worker is a module worker.
  worker: { format: "es" },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
    sourcemap: false,
  },
  test: {
    // A test's own limit, not a speed goal: a busy two-core CI machine
    // takes seconds to build a page in jsdom.
    testTimeout: 90_000,
    // Most files share one page per worker instead of building one each: a
    // jsdom page costs more than most files' tests, and the setup file
    // resets what files could otherwise pass on. The files listed as
    // isolated test state their modules keep from the page's first load
    // (the window session, the view a tree reopens at).
    projects: [
      { extends: true, test: { ...UNIT, name: "shared", isolate: false, exclude: ISOLATED } },
      { extends: true, test: { ...UNIT, name: "isolated", include: ISOLATED } },
    ],
  },
});
