import { afterEach, describe, expect, it } from "vitest";
import { render, screen } from "@testing-library/react";
import { installFakeBackend, uninstallFakeBackend } from "../../../src/api/fakeBackend";
import { ManageFiltersDialog } from "../../../src/filters/ManageFiltersDialog";
import type { SmartFilter } from "../../../src/filters/filterState";

afterEach(() => uninstallFakeBackend());

describe("the Manage Filters dialog", () => {
  it("counts the people a filter selects with the digit grouping of every other count", async () => {
    installFakeBackend({ evaluate_person_filter: () => ({ ids: Array.from({ length: 4683 }, (_, index) => index + 1) }) });
    const filter = { id: 1, name: "Everyone", color: null, conditions: [{ kind: "all" }] } as unknown as SmartFilter;
    render(<ManageFiltersDialog filters={[filter]} revision={0} onCancel={() => {}} onOk={async () => {}} />);
    expect(await screen.findByText("4,683 Individuals")).toBeTruthy();
  });
});
