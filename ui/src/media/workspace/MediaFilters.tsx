// The collection's filters: find text, type, category, grouping, missing
// files only and the thumbnail size. Both interfaces show the same fields.
import { GROUPINGS, TYPE_FILTERS, type CollectionFilters, type Grouping, type TypeFilter } from "./mediaCollection";

export interface MediaFiltersProps {
  filters: CollectionFilters;
  onFilters: (filters: CollectionFilters) => void;
  grouping: Grouping;
  onGrouping: (grouping: Grouping) => void;
  categories: readonly string[];
  /** The first choice of the category list: "All" or "All categories". */
  allCategories: string;
  size: number;
  onSize: (size: number) => void;
}

export function MediaFilters({ filters, onFilters, grouping, onGrouping, categories, allCategories, size, onSize }: MediaFiltersProps) {
  const set = (change: Partial<CollectionFilters>) => onFilters({ ...filters, ...change });
  return (
    <div className="media-filters">
      <label className="field">
        <span className="field-label">Find media</span>
        <input type="search" value={filters.find} onChange={(event) => set({ find: event.target.value })} />
      </label>
      <label className="field">
        <span className="field-label">Type</span>
        <select value={filters.type} onChange={(event) => set({ type: event.target.value as TypeFilter })}>
          {TYPE_FILTERS.map((type) => (
            <option key={type}>{type}</option>
          ))}
        </select>
      </label>
      <label className="field">
        <span className="field-label">Category</span>
        <select value={filters.category} onChange={(event) => set({ category: event.target.value })}>
          <option value="">{allCategories}</option>
          {categories.map((name) => (
            <option key={name}>{name}</option>
          ))}
        </select>
      </label>
      <label className="field">
        <span className="field-label">Group by</span>
        <select value={grouping} onChange={(event) => onGrouping(event.target.value as Grouping)}>
          {GROUPINGS.map((name) => (
            <option key={name}>{name}</option>
          ))}
        </select>
      </label>
      <label className="checkbox">
        <input type="checkbox" checked={filters.missingOnly} onChange={(event) => set({ missingOnly: event.target.checked })} /> Missing files only
      </label>
      <label className="field">
        <span className="field-label">Size</span>
        <input type="range" min={80} max={240} step={20} value={size} onChange={(event) => onSize(Number(event.target.value))} />
      </label>
    </div>
  );
}
