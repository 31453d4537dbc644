import { describe, expect, it } from "vitest";
import { cleanHistory, EMPTY_HISTORY, HISTORY_LIMIT, pushHistory } from "../../../src/shell/personHistory";

describe("the person history", () => {
  it("appends a selection, drops what lay ahead, and ignores the entry on show", () => {
    let history = [1, 2, 3].reduce(pushHistory, EMPTY_HISTORY);
    expect(history).toEqual({ ids: [1, 2, 3], position: 2 });
    expect(pushHistory(history, 3)).toBe(history);
    history = pushHistory({ ...history, position: 0 }, 9);
    expect(history).toEqual({ ids: [1, 9], position: 1 });
  });

  it("drops the oldest entry on the 101st selection", () => {
    const ids = Array.from({ length: HISTORY_LIMIT + 1 }, (_, index) => index + 1);
    const history = ids.reduce(pushHistory, EMPTY_HISTORY);
    expect(history.ids).toHaveLength(HISTORY_LIMIT);
    expect(history.ids[0]).toBe(2);
    expect(history.position).toBe(HISTORY_LIMIT - 1);
  });

  it.each([
    ["a deleted entry before the position", { ids: [1, 2, 3], position: 2 }, [2], { ids: [1, 3], position: 1 }],
    ["the deleted entry on show", { ids: [1, 2, 3], position: 1 }, [2], { ids: [1, 3], position: 0 }],
    ["an entry after the position", { ids: [1, 2, 3], position: 0 }, [3], { ids: [1, 2], position: 0 }],
    ["neighbours that become equal", { ids: [1, 2, 1, 4], position: 3 }, [2], { ids: [1, 4], position: 1 }],
    ["the only entry", { ids: [5], position: 0 }, [5], { ids: [], position: -1 }],
  ])("cleans %s", (_, history, deleted, expected) => {
    expect(cleanHistory(history, (id) => !deleted.includes(id))).toEqual(expected);
  });

  it("keeps the same history when every person still exists", () => {
    const history = { ids: [1, 2], position: 1 };
    expect(cleanHistory(history, () => true)).toBe(history);
  });
});
