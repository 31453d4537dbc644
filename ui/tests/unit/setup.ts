// Shared by every unit test file: each test starts from an empty page and
// the default preferences. The files share one page per worker (they are not
// isolated, which spares building a page for each), so what one file stored
// must not reach the next.
import { afterEach, beforeEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";
import { clearTreePreferences, initPreferences } from "../../src/prefs/store";

// A busy two-core machine (or one shared with parallel builds) can take
// seconds to show what a test waits for, most in the files that draw
// thousands of rows; a wrong page still fails, only later.
configure({ asyncUtilTimeout: 30_000 });

beforeEach(() => {
  localStorage.clear();
  initPreferences();
  clearTreePreferences();
});

// A key of the user's withdraws every focus request still waiting for what
// it asked to be drawn, so none outlives its test into the next one of a
// shared page and takes the focus there.
afterEach(() => {
  cleanup();
  document.body.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true }));
});
