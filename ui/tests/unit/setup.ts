// Shared by every unit test file: each test starts from an empty page and
// the default preferences. The files share one page per worker (they are not
// isolated, which spares building a page for each), so what one file stored
// must not reach the next.
import { afterEach, beforeEach } from "vitest";
import { cleanup } from "@testing-library/react";
import { clearTreePreferences, initPreferences } from "../../src/prefs/store";

beforeEach(() => {
  localStorage.clear();
  initPreferences();
  clearTreePreferences();
});

afterEach(() => cleanup());
