import { afterEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { PanelErrorBoundary } from "../../../src/kit/PanelErrorBoundary";

// A panel whose edit mode fails to draw, as the profile did on an undated couple fact.
function Editor() {
  const [editing, setEditing] = useState(false);
  if (editing) throw new TypeError("Cannot read properties of undefined (reading 'id')");
  return (
    <button type="button" onClick={() => setEditing(true)}>
      Edit
    </button>
  );
}

afterEach(() => vi.restoreAllMocks());

describe("PanelErrorBoundary", () => {
  it("shows the error text in place of the panel, and Back draws the panel from its first state", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    render(
      <div>
        <p>Status bar</p>
        <PanelErrorBoundary label="The People workspace" resetKey="a">
          <Editor />
        </PanelErrorBoundary>
      </div>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    const alert = screen.getByRole("alert");
    expect(alert.textContent).toContain("The People workspace could not be shown");
    expect(alert.textContent).toContain("TypeError: Cannot read properties of undefined (reading 'id')");
    expect(screen.getByText("Status bar")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Back" }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: "Edit" })).toBeTruthy();
  });

  it("starts over by itself when the reset key changes", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { rerender } = render(
      <PanelErrorBoundary label="Panel" resetKey={1}>
        <Editor />
      </PanelErrorBoundary>,
    );
    fireEvent.click(screen.getByRole("button", { name: "Edit" }));
    expect(screen.getByRole("alert")).toBeTruthy();
    rerender(
      <PanelErrorBoundary label="Panel" resetKey={2}>
        <Editor />
      </PanelErrorBoundary>,
    );
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: "Edit" })).toBeTruthy();
  });
});
