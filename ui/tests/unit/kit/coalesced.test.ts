import { afterEach, describe, expect, it, vi } from "vitest";
import { coalesced } from "../../../src/kit/coalesced";

afterEach(() => vi.useRealTimers());

describe("coalesced", () => {
  it("runs its task once after the delay however often it was asked, and again when asked after it", () => {
    vi.useFakeTimers();
    const task = vi.fn();
    const ask = coalesced(task, 100);
    for (let step = 0; step < 1000; step += 1) ask();
    vi.advanceTimersByTime(99);
    expect(task).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(task).toHaveBeenCalledTimes(1);
    ask();
    vi.advanceTimersByTime(100);
    expect(task).toHaveBeenCalledTimes(2);
  });
});
