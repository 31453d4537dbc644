// What the date and place fields say under their input after a check.

export interface EntryStatusValue {
  error?: string;
  hint?: string;
  note?: string;
  unrecognized?: boolean;
}

/** An error hides everything else. */
export function EntryStatus({ status }: { status: EntryStatusValue }) {
  if (status.error)
    return (
      <p className="entry-error" role="alert">
        {status.error}
      </p>
    );
  return (
    <>
      {status.hint && <p className="entry-hint">✓ {status.hint}</p>}
      {status.note && <p className="entry-hint entry-note">ℹ {status.note}</p>}
      {status.unrecognized && (
        <p className="entry-unrecognized" title="No country in this place name is in the built-in gazetteer">
          ? Place not recognized
        </p>
      )}
    </>
  );
}
