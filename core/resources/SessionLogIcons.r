// The icons of the session log's message kinds: error, warning, plain, information, system and green.
resource 'cicn' (230, "Error") png "log-error.png";
resource 'cicn' (231, "Warning") png "log-warning.png";
resource 'cicn' (232, "Plain") png "log-plain.png";
resource 'cicn' (233, "Information") png "log-information.png";
resource 'cicn' (234, "System") png "log-system.png";
resource 'cicn' (235, "Green") png "log-green.png";
