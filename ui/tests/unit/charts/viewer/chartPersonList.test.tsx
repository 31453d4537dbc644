// The chart's person lists on a large tree: a long list holds only the chosen
// person until it is opened, then every person, the choice kept.
import { describe, expect, it } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { ChartOptionsPane } from "../../../../src/charts/viewer/ChartOptionsPane";
import { defaultChartOptions } from "../../../../src/charts/engine/chartOptions";

const people = Array.from({ length: 5001 }, (_, index) => ({ id: index + 1, name: `Person ${index + 1}`, years: "1800–1870" }));
const ignore = () => {};

function renderPane(count: number) {
  render(
    <ChartOptionsPane
      kind="verticalPedigree"
      options={defaultChartOptions("verticalPedigree")}
      onChange={ignore}
      rootId={3000}
      onRootChange={ignore}
      selectedId={null}
      people={people.slice(0, count)}
      preparerLines={[]}
      onBackgroundFile={ignore}
      savedName=""
      onSavedNameChange={ignore}
      fromSaved={false}
      onSaveChart={ignore}
      onDefaults={ignore}
      onSaveSettings={ignore}
      onUseSavedSettings={ignore}
      locator={null}
    />,
  );
  return screen.getByLabelText("Primary person") as HTMLSelectElement;
}

describe("the chart's Primary person list", () => {
  it("holds only the chosen person of a long list until it is opened, then everyone with the choice kept", () => {
    const list = renderPane(5001);
    expect(list.options.length).toBe(2);
    expect(list.value).toBe("3000");
    fireEvent.focus(list);
    expect(list.options.length).toBe(5002);
    expect(list.value).toBe("3000");
    expect(list.options[3000]!.textContent).toContain("Person 3000");
  });

  it("shows a short list whole from the start", () => {
    const list = renderPane(3001);
    expect(list.options.length).toBe(3002);
    expect(list.value).toBe("3000");
  });
});
