import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook } from "@testing-library/react";
import type { Unsubscribe } from "../../../src/api/bridge";
import { listenMenuCommand } from "../../../src/api/events";
import { deferred, installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { useSubscription } from "../../../src/api/useSubscription";

afterEach(() => uninstallFakeBackend());

describe("useSubscription", () => {
  it("delivers to the latest handler while mounted and stops on unmount", async () => {
    const backend = installFakeBackend();
    const first = vi.fn();
    const second = vi.fn();
    const { rerender, unmount } = renderHook(({ handler }) => useSubscription(listenMenuCommand, handler), {
      initialProps: { handler: first },
    });
    await act(async () => {});
    rerender({ handler: second });
    backend.emit("menu-command", { window: "main", id: "save" });
    expect([first.mock.calls.length, second.mock.calls]).toEqual([0, [["save"]]]);
    unmount();
    expect(backend.listeners("menu-command")).toBe(0);
  });

  it("unsubscribes once registered when the component went away before", async () => {
    const registration = deferred<Unsubscribe>();
    const stop = vi.fn();
    const subscribe = vi.fn(() => registration.promise);
    const { unmount } = renderHook(() => useSubscription(subscribe, () => {}));
    unmount();
    await act(async () => registration.resolve(stop));
    expect(stop).toHaveBeenCalledOnce();
  });
});
