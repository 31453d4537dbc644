import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { modernLabel } from "../../../src/kit/labelCase";
import { OptionGroup } from "../../../src/kit/OptionGroup";
import { zoomIn, zoomOut, ZoomControl } from "../../../src/kit/ZoomControl";
import { initPreferences, setPreferences } from "../../../src/prefs/store";

beforeEach(() => {
  localStorage.clear();
  initPreferences();
});

describe("modern labels", () => {
  it.each([
    ["Default Location for New Tree File:", "Default location for new tree file"],
    ["When Quorvel Starts:", "When Quorvel starts"],
    ["Use AKA if available", "Use AKA if available"],
    ["Help Improve Quorvel:", "Help improve Quorvel"],
    ["Theme:", "Theme"],
  ])("%s reads %s", (label, shown) => expect(modernLabel(label)).toBe(shown));
});

describe("OptionGroup", () => {
  it("is an open disclosure with the cased legend in the modern interface and a fieldset in the classic", async () => {
    const { container } = render(<OptionGroup legend="Page Layout:" className="layout">x</OptionGroup>);
    const details = container.querySelector("details.m-option-group")!;
    expect(details.hasAttribute("open")).toBe(true);
    expect(details.querySelector(".m-option-group__title")!.textContent).toBe("Page layout");
    expect(details.querySelector("fieldset")!.className).toBe("m-option-group__body layout");
    await act(() => setPreferences({ "general.interface": "classic" }));
    expect(container.querySelector("details")).toBeNull();
    expect(container.querySelector("fieldset.layout > legend")!.textContent).toBe("Page Layout:");
  });
});

describe("ZoomControl", () => {
  const offered = [50, 75, 100, 125, 150];

  it.each([
    [0, 100, 75],
    [100, 125, 75],
    [60, 75, 50],
    [150, 150, 125],
    [50, 75, 50],
  ])("from %s zooms in to %s and out to %s", (zoom, inTo, outTo) => {
    expect([zoomIn(zoom, offered), zoomOut(zoom, offered)]).toEqual([inTo, outTo]);
  });

  it("disables the steps at the ends and offers fit width in the select", () => {
    const onChange = vi.fn();
    const { rerender } = render(<ZoomControl zoom={50} options={offered} onChange={onChange} />);
    expect(screen.getByRole("group", { name: "Preview zoom" })).toBeTruthy();
    expect((screen.getByRole("button", { name: "Zoom out" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["Fit width", "50%", "75%", "100%", "125%", "150%"]);
    rerender(<ZoomControl zoom={0} options={offered} onChange={onChange} />);
    expect(screen.getByRole("button", { name: "Fit width" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Zoom out" }));
    expect(onChange).toHaveBeenLastCalledWith(75);
    rerender(<ZoomControl zoom={150} options={offered} onChange={onChange} />);
    expect((screen.getByRole("button", { name: "Zoom in" }) as HTMLButtonElement).disabled).toBe(true);
  });
});
