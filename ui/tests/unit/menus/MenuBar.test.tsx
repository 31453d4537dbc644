import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { MenuBar } from "../../../src/menus/MenuBar";
import type { Menu } from "../../../src/menus/menuModel";


const run = vi.fn();
const item = (id: string, disabled = false) => ({ id, label: id, run: () => run(id), disabled });
const menus: Menu[] = [
  { label: "File", items: [item("new"), "separator", item("save"), { ...item("recent"), submenu: [item("recent:a")] }] },
  { label: "Edit", items: [item("undo", true), item("redo", true)] },
  { label: "Help", items: [item("about"), { ...item("locked", true), submenu: [item("inner")] }] },
];

afterEach(() => {
  cleanup();
  run.mockClear();
});

// A top entry of the bar (a menuitem that opens its drop).
const button = (label: string) => screen.getAllByRole("menuitem", { name: label }).find((item) => item.classList.contains("menu-button"))!;
const key = (element: Element, name: string) => fireEvent.keyDown(element, { key: name });

describe("the menu bar", () => {
  it("takes the keyboard with F10 or a lone Alt, and gives it back with the same key or Escape", () => {
    render(
      <>
        <input aria-label="Name" />
        <MenuBar menus={menus} />
      </>,
    );
    const field = screen.getByRole("textbox", { name: "Name" });
    field.focus();
    key(field, "F10");
    expect(document.activeElement).toBe(button("File"));
    key(button("File"), "F10");
    expect(document.activeElement).toBe(field);

    // Alt on its own, pressed and let go; Alt with another key is that key's.
    key(field, "Alt");
    fireEvent.keyUp(field, { key: "Alt" });
    expect(document.activeElement).toBe(button("File"));
    key(button("File"), "Escape");
    expect(document.activeElement).toBe(field);
    key(field, "Alt");
    fireEvent.keyDown(field, { key: "ArrowLeft", altKey: true });
    fireEvent.keyUp(field, { key: "Alt" });
    expect(document.activeElement).toBe(field);

    // Reached with the keyboard, an item that runs gives the focus back to the field.
    key(field, "F10");
    key(button("File"), "ArrowDown");
    fireEvent.click(screen.getByRole("menuitem", { name: "save" }));
    expect(run).toHaveBeenCalledWith("save");
    expect(document.activeElement).toBe(field);
  });

  it("is the application's menubar with the muted note at its end", () => {
    render(<MenuBar menus={menus} />);
    expect(screen.getByRole("menubar", { name: "Application menus" })).toBeTruthy();
    expect(screen.getByText("Quorvel · local tree")).toBeTruthy();
  });

  it("wraps → from the last menu button to the first, and ← back", () => {
    render(<MenuBar menus={menus} />);
    button("Help").focus();
    key(button("Help"), "ArrowRight");
    expect(document.activeElement).toBe(button("File"));
    key(button("File"), "ArrowLeft");
    expect(document.activeElement).toBe(button("Help"));
  });

  it("opens with ↓ on the first enabled item and moves through enabled items, wrapping", () => {
    render(<MenuBar menus={menus} />);
    button("File").focus();
    key(button("File"), "ArrowDown");
    expect(button("File").getAttribute("aria-expanded")).toBe("true");
    expect(document.activeElement?.textContent).toContain("new");
    key(document.activeElement!, "ArrowDown");
    key(document.activeElement!, "ArrowDown");
    expect(document.activeElement?.textContent).toContain("recent");
    key(document.activeElement!, "ArrowDown");
    expect(document.activeElement?.textContent).toContain("new");
    key(document.activeElement!, "End");
    expect(document.activeElement?.textContent).toContain("recent");
  });

  it("leaves the focus where it is in a drop whose items are all disabled", () => {
    render(<MenuBar menus={menus} />);
    button("Edit").focus();
    key(button("Edit"), "ArrowDown");
    expect(screen.getByRole("menu", { name: "Edit" })).toBeTruthy();
    expect(document.activeElement).toBe(button("Edit"));
  });

  it("→ in a top-level drop opens the next menu on its first enabled item, else on its button", () => {
    render(<MenuBar menus={menus} />);
    key(button("File"), "ArrowDown");
    key(document.activeElement!, "ArrowRight");
    expect(screen.getByRole("menu", { name: "Edit" })).toBeTruthy();
    expect(document.activeElement).toBe(button("Edit"));
    // On a menu button, → moves to the next button and opens its menu.
    key(button("Edit"), "ArrowRight");
    expect(screen.getByRole("menu", { name: "Help" })).toBeTruthy();
    expect(document.activeElement).toBe(button("Help"));
    key(button("Help"), "ArrowDown");
    expect(document.activeElement?.textContent).toContain("about");
    key(document.activeElement!, "ArrowLeft");
    expect(screen.getByRole("menu", { name: "Edit" })).toBeTruthy();
  });

  it("runs an item opened with the mouse and gives the focus back to the field the user left", () => {
    render(
      <>
        <input aria-label="Given names" />
        <MenuBar menus={menus} />
      </>,
    );
    const field = screen.getByRole("textbox", { name: "Given names" });
    field.focus();
    fireEvent.mouseDown(button("File"));
    button("File").focus();
    fireEvent.click(button("File"));
    fireEvent.click(screen.getByRole("menuitem", { name: "save" }));
    expect(run).toHaveBeenCalledWith("save");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(field);
  });

  it("opens submenus on hover, but not a disabled one; closes on Escape and outside presses", () => {
    render(<MenuBar menus={menus} />);
    fireEvent.click(button("File"));
    fireEvent.mouseEnter(screen.getByRole("menuitem", { name: /recent/ }).parentElement!);
    expect(screen.getByRole("menu", { name: "recent" })).toBeTruthy();
    fireEvent.mouseEnter(button("Help"));
    expect(screen.queryByRole("menu", { name: "File" })).toBeNull();
    fireEvent.mouseEnter(screen.getByRole("menuitem", { name: /locked/ }).parentElement!);
    expect(screen.queryByRole("menu", { name: "locked" })).toBeNull();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.click(button("File"));
    fireEvent.mouseDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("marks check items with their state", () => {
    render(<MenuBar menus={[{ label: "View", items: [{ ...item("theme-dark"), checked: true }] }]} />);
    fireEvent.click(button("View"));
    const check = screen.getByRole("menuitemcheckbox", { name: /theme-dark/ });
    expect(check.getAttribute("aria-checked")).toBe("true");
    expect(check.textContent).toContain("✓");
  });
});
