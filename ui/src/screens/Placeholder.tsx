// Stand-in for a screen that is not part of this build yet.
export function Placeholder({ title }: { title: string }) {
  return (
    <div className="tovrin-page">
      <h1 className="tovrin-page__title" tabIndex={-1}>
        {title}
      </h1>
      <p className="tovrin-empty">This screen is not available in this build yet.</p>
    </div>
  );
}
