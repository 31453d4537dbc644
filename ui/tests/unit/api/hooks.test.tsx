import { afterEach, describe, expect, it, vi } from "vitest";
import { act, renderHook, waitFor } from "@testing-library/react";
import { invoke } from "../../../src/api/bridge";
import { useCommandAction, useCommandQuery } from "../../../src/api/hooks";
import { deferred, installFakeBackend, uninstallFakeBackend, type Deferred } from "../../../src/api/fakeBackend";

afterEach(() => uninstallFakeBackend());

// A back end whose `get_person` answers are held until the test releases
// them, one per call, in any order.
function heldBackend() {
  const pending: Deferred<unknown>[] = [];
  const backend = installFakeBackend({
    get_person: () => {
      const answer = deferred();
      pending.push(answer);
      return answer.promise;
    },
  });
  return { backend, pending };
}

describe("useCommandQuery", () => {
  it("does not reload for equal arguments rebuilt on every render", async () => {
    const { backend, pending } = heldBackend();
    const { rerender } = renderHook(({ id }) => useCommandQuery("get_person", { id }), { initialProps: { id: 1 } });
    rerender({ id: 1 });
    rerender({ id: 1 });
    await act(async () => pending[0]!.resolve({ id: 1 }));
    expect(backend.callsOf("get_person")).toEqual([{ id: 1 }]);
  });

  it("clears data at once for new arguments and keeps it while the revision reloads", async () => {
    const { pending } = heldBackend();
    const { result, rerender } = renderHook(({ id, revision }) => useCommandQuery("get_person", { id }, revision), {
      initialProps: { id: 1, revision: 0 },
    });
    await act(async () => pending[0]!.resolve({ name: "Ada" }));
    expect(result.current.data).toEqual({ name: "Ada" });

    rerender({ id: 1, revision: 1 });
    expect(result.current).toMatchObject({ data: { name: "Ada" }, loading: true });
    await act(async () => pending[1]!.resolve({ name: "Ada L." }));
    expect(result.current.data).toEqual({ name: "Ada L." });

    rerender({ id: 2, revision: 1 });
    expect(result.current.data).toBeNull();
  });

  it("drops the answer of an overtaken load, even when it arrives last", async () => {
    const { pending } = heldBackend();
    const { result, rerender } = renderHook(({ id }) => useCommandQuery("get_person", { id }), { initialProps: { id: 1 } });
    rerender({ id: 2 });
    await act(async () => pending[1]!.resolve({ id: 2 }));
    await act(async () => pending[0]!.resolve({ id: 1 }));
    await act(async () => pending[0]!.reject("late failure"));
    expect(result.current).toMatchObject({ data: { id: 2 }, error: null, loading: false });
  });

  it("keeps the old data beside a failure, and refresh loads again", async () => {
    const { pending } = heldBackend();
    const { result } = renderHook(() => useCommandQuery("get_person", { id: 1 }));
    await act(async () => pending[0]!.resolve({ id: 1 }));
    act(() => result.current.refresh());
    await act(async () => pending[1]!.reject("state poisoned"));
    expect(result.current).toMatchObject({ data: { id: 1 }, error: "state poisoned", loading: false });
  });

  it("sends nothing while disabled", () => {
    const { backend } = heldBackend();
    const { result } = renderHook(() => useCommandQuery("get_person", { id: 1 }, 0, false));
    expect(result.current).toMatchObject({ data: null, loading: false, error: null });
    expect(backend.calls).toHaveLength(0);
  });
});

describe("useCommandAction", () => {
  it("answers the result and calls back on success; keeps the failure text and answers nothing", async () => {
    installFakeBackend({
      save_tree: () => null,
      undo: () => {
        throw "no tree is open";
      },
    });
    const onSuccess = vi.fn();
    const { result } = renderHook(() => useCommandAction(onSuccess));
    let answer: unknown;
    await act(async () => {
      answer = await result.current.run(() => invoke("save_tree").then(() => "saved"));
    });
    expect(answer).toBe("saved");
    expect(onSuccess).toHaveBeenCalledOnce();
    await act(async () => {
      answer = await result.current.run(invoke("undo"));
    });
    expect(answer).toBeUndefined();
    expect(result.current).toMatchObject({ error: "no tree is open", busy: false });
    act(() => result.current.clearError());
    expect(result.current.error).toBeNull();
  });

  it("answers nothing and touches nothing when the component went away meanwhile", async () => {
    installFakeBackend();
    const onSuccess = vi.fn();
    const { result, unmount } = renderHook(() => useCommandAction(onSuccess));
    const held = deferred<string>();
    let running!: Promise<unknown>;
    act(() => {
      running = result.current.run(held.promise);
    });
    await waitFor(() => expect(result.current.busy).toBe(true));
    unmount();
    held.resolve("done");
    await expect(running).resolves.toBeUndefined();
    expect(onSuccess).not.toHaveBeenCalled();
  });
});
