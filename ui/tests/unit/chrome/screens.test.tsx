import { afterEach, describe, expect, it, vi } from "vitest";
import { Suspense } from "react";
import { render, screen } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { runFileAction, WORKSPACE_SCREENS } from "../../../src/chrome/screens";


afterEach(() => uninstallFakeBackend());

describe("the screens the shell mounts", () => {
  it("loads the Plan page on first draw", async () => {
    installFakeBackend({ recent_trees: () => [] });
    const Plan = WORKSPACE_SCREENS.plan;
    render(
      <Suspense fallback={<p>Loading…</p>}>
        <Plan tree={null} revision={0} onFileAction={() => {}} />
      </Suspense>,
    );
    expect(await screen.findByRole("heading", { name: "Welcome to Quorvel" })).toBeTruthy();
    expect(await screen.findByText("Trees you open appear here.")).toBeTruthy();
  });

  it("runs a file action only through an enabled shell command", () => {
    const open = { run: vi.fn(), disabled: false };
    const close = { run: vi.fn(), disabled: true };
    const run = runFileAction({ open, close });
    run("open");
    run("close");
    run("export");
    expect([open.run.mock.calls.length, close.run.mock.calls.length]).toEqual([1, 0]);
  });
});
