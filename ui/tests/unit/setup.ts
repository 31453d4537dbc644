// Shared by every unit test file: each test starts from an empty page and
// the default preferences. The files share one page per worker (they are not
// isolated, which spares building a page for each), so what one file stored
// must not reach the next.
import { afterEach, beforeEach } from "vitest";
import { cleanup, configure } from "@testing-library/react";
import { clearTreePreferences, initPreferences } from "../../src/prefs/store";

// A busy two-core machine can take longer than the default second to show
// what a test waits for; a wrong page still fails, only later.
configure({ asyncUtilTimeout: 5_000 });

beforeEach(() => {
  localStorage.clear();
  initPreferences();
  clearTreePreferences();
});

afterEach(() => cleanup());
