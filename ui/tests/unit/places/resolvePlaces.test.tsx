// Resolve All Place Names against the fake back end: rows without a
// proposal cannot be accepted, a candidate picked from the location search
// replaces a row's proposal and clears its Accept box, and only accepted
// rows are applied, each saying whether it may replace recorded values.
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { reloadOnlineServices } from "../../../src/geo/onlineServices";
import { ResolvePlacesDialog } from "../../../src/map/ResolvePlacesDialog";

beforeEach(() => {
  localStorage.clear();
  reloadOnlineServices();
});
afterEach(() => uninstallFakeBackend());

const current = (extra: Record<string, unknown> = {}) => ({ standardized_name: null, latitude: null, longitude: null, country_code: null, locality_verified: false, ...extra });
const row = (id: number, original: string, extra: Record<string, unknown> = {}) => ({
  id, original, standardized: null, latitude: null, longitude: null, country_code: null, verified: false, note: "No match", online: false, current: current(), version: "1", replace_location: false, ...extra,
});

describe("Resolve All Place Names", () => {
  it("applies the accepted rows only, with a picked candidate and the replace choice", async () => {
    const fake = installFakeBackend({
      place_resolution_preview: () => [
        row(1, "Leeds, England", { standardized: "Leeds, England, United Kingdom", latitude: 53.8, longitude: -1.55, country_code: "GB", current: current({ latitude: 53.7, longitude: -1.5, country_code: "GB" }) }),
        row(2, "Nowhere"),
        row(3, "Mainz", { country_code: "DE" }),
      ],
      local_place_search: () => [{ label: "Mainz, Rhineland-Palatinate, Germany", latitude: 49.9987654, longitude: 8.2711, country_code: "DE", exact: true, approximate: false }],
      place_resolution_apply: (args) => (args.rows as unknown[]).length,
    });
    const done: string[] = [];
    render(<ResolvePlacesDialog revision={0} onClose={() => {}} onDone={(text) => done.push(text)} />);
    expect(((await screen.findByLabelText("Accept Nowhere")) as HTMLInputElement).disabled).toBe(true);
    expect(screen.getByText("Current geography", { exact: true })).toBeTruthy();
    expect(screen.getByText("Unresolved · GB · 53.7, -1.5")).toBeTruthy();
    expect(screen.getByText(/^Country code only: DE/)).toBeTruthy();

    fireEvent.click(screen.getByLabelText("Accept Leeds, England"));
    fireEvent.click(screen.getByLabelText("Replace the recorded coordinates and country code. Unchecked, they are kept."));
    fireEvent.click(screen.getByLabelText("Accept Mainz"));
    fireEvent.click(screen.getAllByRole("button", { name: "Find other candidates" })[2]!);
    fireEvent.click(screen.getByRole("button", { name: "Find location" }));
    fireEvent.click(await screen.findByRole("button", { name: /^Mainz, Rhineland-Palatinate, Germany/ }));
    const mainz = screen.getByLabelText("Accept Mainz") as HTMLInputElement;
    expect(mainz.checked).toBe(false);
    expect(screen.getByText("Candidate geography only; entered historical locality remains unverified")).toBeTruthy();
    fireEvent.click(mainz);

    fireEvent.click(screen.getByRole("button", { name: "Apply accepted proposals" }));
    await waitFor(() => expect(done).toEqual(["Resolved 2 place names. Historical labels preserved."]));
    const applied = fake.callsOf("place_resolution_apply")[0]!.rows as Record<string, unknown>[];
    expect(applied.map((each) => [each.id, each.replace_location])).toEqual([[1, true], [3, false]]);
    expect(applied[1]).toMatchObject({ standardized: "Mainz, Rhineland-Palatinate, Germany", latitude: 49.998765, longitude: 8.2711, country_code: "DE", verified: false, online: true });
  });
});
