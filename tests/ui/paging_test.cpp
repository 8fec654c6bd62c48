// Paging of the real main window.
