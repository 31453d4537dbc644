import { afterEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { StartupPrompts } from "../../../src/prompts/StartupPrompts";
import { UpdateProgressPanel } from "../../../src/prompts/UpdateProgressPanel";
import { progressTexts } from "../../../src/prompts/updateProgressText";


afterEach(() => uninstallFakeBackend());

describe("the start-up questions", () => {
  it("asks about usage first and about updates only once that is answered", async () => {
    const backend = installFakeBackend({
      usage_prompt_needed: () => true,
      update_prompt_needed: () => true,
      answer_usage_prompt: () => null,
      answer_update_prompt: () => null,
      update_progress: () => null,
    });
    render(<StartupPrompts />);
    const share = await screen.findByRole("button", { name: "Share" });
    expect(screen.getByRole("heading", { name: "Help Improve Quorvel" })).toBeTruthy();
    expect(screen.queryByText("Check for Updates Automatically?")).toBeNull();
    expect(backend.callsOf("update_prompt_needed")).toHaveLength(0);
    await waitFor(() => expect(document.activeElement).toBe(share));

    fireEvent.click(share);
    expect(await screen.findByRole("button", { name: "Check Automatically" })).toBeTruthy();
    expect(backend.callsOf("answer_usage_prompt")).toEqual([{ share: true }]);
    expect(screen.queryByText("Help Improve Quorvel")).toBeNull();
    expect(screen.getByText("updates.quorvel.org").tagName).toBe("STRONG");

    fireEvent.click(screen.getByRole("button", { name: "Not Now" }));
    await waitFor(() => expect(screen.queryByText("Check for Updates Automatically?")).toBeNull());
    expect(backend.callsOf("answer_update_prompt")).toEqual([{ check: false }]);
  });

  it("shows nothing and sends nothing when no question is due, and closing answers nothing", async () => {
    const quiet = installFakeBackend({ usage_prompt_needed: () => false, update_prompt_needed: () => false, update_progress: () => null });
    const { unmount } = render(<StartupPrompts />);
    await waitFor(() => expect(quiet.callsOf("update_prompt_needed")).toHaveLength(1));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(quiet.calls.filter((call) => call.command.startsWith("answer_"))).toEqual([]);
    unmount();

    const closing = installFakeBackend({ usage_prompt_needed: () => true, update_prompt_needed: () => false, update_progress: () => null });
    render(<StartupPrompts />);
    fireEvent.click(await screen.findByRole("button", { name: "Close dialog" }));
    await waitFor(() => expect(closing.callsOf("update_prompt_needed")).toHaveLength(1));
    expect(closing.callsOf("answer_usage_prompt")).toEqual([]);
  });
});

describe("the update progress panel", () => {
  it.each([
    [{ version: "2.1", phase: "downloading", received: 5_767_168, total: 20_971_520 }, "5.5 MB of 20.0 MB"],
    [{ version: "2.1", phase: "downloading", received: 30_000_000, total: 20_971_520 }, "20.0 MB of 20.0 MB"],
    [{ version: "2.1", phase: "downloading", received: 0, total: null }, "Starting…"],
    [{ version: "2.1", phase: "installing", received: 1, total: 1 }, "Quorvel will restart when it is done."],
  ] as const)("words %j as %s", (record, detail) => {
    expect(progressTexts(record).detail).toBe(detail);
  });

  it("comes back after Hide only for a new download, and goes with an empty event", async () => {
    const backend = installFakeBackend({
      update_progress: () => ({ version: "2.1", phase: "downloading", received: 1_048_576, total: null }),
    });
    render(<UpdateProgressPanel />);
    expect(await screen.findByText("Downloading Quorvel 2.1…")).toBeTruthy();
    expect(screen.getByRole("status", { name: "Software update" }).textContent).toContain("1.0 MB");
    fireEvent.click(screen.getByRole("button", { name: "Hide" }));
    expect(screen.queryByRole("status")).toBeNull();

    await waitFor(() => expect(backend.listeners("update-progress")).toBe(1));
    act(() => backend.emit("update-progress", { version: "2.1", phase: "downloading", received: 2_097_152, total: null }));
    expect(screen.queryByRole("status")).toBeNull();
    act(() => backend.emit("update-progress", { version: "2.2", phase: "downloading", received: 0, total: 10 }));
    expect(screen.getByText("Downloading Quorvel 2.2…")).toBeTruthy();
    act(() => backend.emit("update-progress"));
    expect(screen.queryByRole("status")).toBeNull();
  });
});
