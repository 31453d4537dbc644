// "Search the web": buttons that open genealogy search sites in the system
// browser with the person's name and life years. For a private or possibly
// living person the user confirms first; the address goes only through the
// back end's `open_web_search`.
import { useState } from "react";
import { openWebSearch } from "../../api/commands";
import { useCommandAction } from "../../api/hooks";
import { ErrorBanner } from "../../kit/ErrorBanner";
import { hasSearchName, SEARCH_SITES, searchConcern, searchConfirmation, searchData, type SearchPerson, type SearchSite } from "./webSearch";
import { ConfirmDialog } from "../../kit/ConfirmDialog";

export function WebSearchBlock({ person, name }: { person: SearchPerson; name: string }) {
  const data = searchData(person);
  const named = hasSearchName(data);
  const action = useCommandAction();
  const [asking, setAsking] = useState<{ site: SearchSite; text: string } | null>(null);
  const open = (site: SearchSite) => void action.run(() => openWebSearch({ url: site.url(data) }));
  const start = (site: SearchSite) => {
    const reason = searchConcern(person);
    if (reason) setAsking({ site, text: searchConfirmation(name, reason, site) });
    else open(site);
  };
  return (
    <section className="m-profile-web" aria-labelledby="m-profile-web-h">
      <h3 id="m-profile-web-h">Search the web</h3>
      <ErrorBanner error={action.error} onDismiss={action.clearError} />
      <div className="m-profile-web__sites">
        {SEARCH_SITES.map((site) => (
          <button
            key={site.name}
            type="button"
            disabled={!named}
            title={named ? `Search ${site.name} for ${name} in your web browser (sends their ${site.sends})` : "Enter a name for this person first"}
            onClick={() => start(site)}
          >
            {site.name}
          </button>
        ))}
      </div>
      <p className="hint">
        {named
          ? "Opens in your web browser. The site you choose receives this person's name and, where it can search on them, their birth and death years and places."
          : "Enter a name for this person to search for them on the web."}
      </p>
      {asking && (
        <ConfirmDialog
          title="Search the web"
          text={asking.text}
          onClose={() => setAsking(null)}
          onYes={() => {
            setAsking(null);
            open(asking.site);
          }}
        />
      )}
    </section>
  );
}
