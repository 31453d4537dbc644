// What the tests of the application root share: every test starts with an
// empty preferences mirror and no tree on show, and ends with no back end.
import { afterEach, beforeEach } from "vitest";
import { cleanup } from "@testing-library/react";
import { uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { windowTree } from "../../../src/api/windowTree";
import { initPreferences } from "../../../src/prefs/store";

export function freshWindowForEachTest(): void {
  beforeEach(() => {
    localStorage.clear();
    initPreferences();
    windowTree.switchTo(null);
  });
  afterEach(() => {
    cleanup();
    uninstallFakeBackend();
  });
}
