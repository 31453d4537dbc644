import { describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { App } from "../../src/shell/App";

describe("App", () => {
  it("shows the program's name before the bridge answers", () => {
    globalThis.fetch = () => new Promise(() => {});
    render(<App />);
    expect(screen.getByRole("heading").textContent).toBe("Quorvel");
  });
});
