-- Demo rows of the DAV screen's pharmacy side: the company works as a pharmacy and its doctors.

