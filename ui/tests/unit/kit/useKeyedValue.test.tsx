import { describe, expect, it } from "vitest";
import { renderHook } from "@testing-library/react";
import { useKeyedValue } from "../../../src/kit/useKeyedValue";

describe("useKeyedValue", () => {
  it("keeps the first value of a key and takes the value given with each new key", () => {
    const first = { id: 1, name: "Ada" };
    const { result, rerender } = renderHook(({ value }) => useKeyedValue(value, `${value.id}:${value.name}`), {
      initialProps: { value: first },
    });
    const seen = [result.current];
    const steps = [{ id: 1, name: "Ada" }, { id: 1, name: "Ada Byron" }, { id: 1, name: "Ada Byron" }, { id: 1, name: "Ada" }];
    for (const value of steps) {
      rerender({ value });
      seen.push(result.current);
    }
    expect(seen[1]).toBe(first);
    expect(seen[2]).toBe(steps[1]);
    expect(seen[3]).toBe(steps[1]);
    expect(seen[4]).toBe(steps[3]);
  });
});
