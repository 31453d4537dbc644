import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../../src/api/fakeBackend";
import { ColorCodingButton } from "../../../../src/people/workspace/ColorCodingButton";
import type { ColourCode } from "../../../../src/people/colourCoding";


afterEach(() => {
  cleanup();
  uninstallFakeBackend();
});

// A back end that keeps the codes it is sent, as the program does.
function codeKeeper(start: ColourCode[] = []) {
  let codes = start;
  return installFakeBackend({
    color_codes: () => codes,
    set_color_code: (args) => {
      const code = args as unknown as ColourCode;
      codes = codes.filter((entry) => !(entry.personId === code.personId && entry.scheme === code.scheme));
      if (code.colors.length > 0) codes.push(code);
      return codes;
    },
    clear_all_colors: () => {
      codes = [];
      return null;
    },
  });
}

function openPopup(onChanged = vi.fn()) {
  render(<ColorCodingButton personId={7} personName="Ada Smith" revision={1} onChanged={onChanged} />);
  fireEvent.click(screen.getByRole("button", { name: "Color Coding" }));
  return screen.getByRole("dialog", { name: "Color Coding for Ada Smith" });
}

describe("the colour coding popup", () => {
  it("applies colours to the person, keeps the others' order when one is clicked again, and clears them all", async () => {
    const backend = codeKeeper([{ personId: 7, scheme: "person", colors: ["red", "green", "blue"], includeDescendants: false }]);
    const onChanged = vi.fn();
    const popup = openPopup(onChanged);
    const own = within(popup).getByRole("group", { name: "Current Person" });
    await waitFor(() => expect(within(own).getByRole("checkbox", { name: "Green" }).getAttribute("aria-checked")).toBe("true"));
    fireEvent.click(within(own).getByRole("checkbox", { name: "Green" }));
    await waitFor(() => expect(backend.callsOf("set_color_code")).toHaveLength(1));
    expect(backend.callsOf("set_color_code")[0]).toEqual({ personId: 7, scheme: "person", colors: ["red", "blue"], includeDescendants: false });
    await waitFor(() => expect(within(own).getByRole("checkbox", { name: "Green" }).getAttribute("aria-checked")).toBe("false"));
    expect(onChanged).toHaveBeenCalledTimes(1);

    const descendants = within(popup).getByRole("group", { name: "All Descendants" });
    fireEvent.click(within(descendants).getByRole("radio", { name: "Violet" }));
    await waitFor(() => expect(within(descendants).getByRole("radio", { name: "Violet" }).getAttribute("aria-checked")).toBe("true"));
    expect(backend.callsOf("set_color_code")[1]).toEqual({ personId: 7, scheme: "descendants", colors: ["purple"], includeDescendants: false });

    fireEvent.click(within(popup).getByRole("button", { name: "Clear All Colors" }));
    await waitFor(() => expect(backend.callsOf("clear_all_colors")).toHaveLength(1));
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(onChanged).toHaveBeenCalledTimes(3));
  });

  it("marks the preset equal to the stored colours and shows a refusal in the popup", async () => {
    const backend = codeKeeper([{ personId: 7, scheme: "fourColor", colors: ["pink", "purple", "lightBlue", "orange"], includeDescendants: true }]);
    const popup = openPopup();
    const preset = await within(popup).findByRole("radio", { name: "Preset 2: Pink, Violet, Light Blue, Orange" });
    await waitFor(() => expect(preset.getAttribute("aria-checked")).toBe("true"));
    backend.handle("set_color_code", () => {
      throw "tree is read-only";
    });
    fireEvent.click(within(within(popup).getByRole("group", { name: "All Ancestors" })).getByRole("radio", { name: "Red" }));
    expect(await within(popup).findByRole("alert")).toHaveProperty("textContent", "tree is read-only");
  });
});
